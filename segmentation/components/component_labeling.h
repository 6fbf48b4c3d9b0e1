// segmentation/components: connected components, size filters, packed label volumes and the
// channel measures. Uses platform/ and the object.
//
// Face-connected (6-neighbour) component labels of one voxel class, and the
// size filters over a label volume.
//
// The labelling reproduces a fixed scheme exactly: fifty iterations of an
// in-place backward sweep (which creates labels in its first iteration) and
// a forward sweep (on every slice, or from the third iteration on in odd
// iterations only on two slices in every zReplicationFactor), then three
// equivalence rounds that merge labels recorded as touching. Labels are not
// renumbered, so their numbers have gaps, and a component can keep two labels
// when they never met. The implementation gets the same labels faster by
// sweeping only the voxels of the class, component by component, and
// stopping a component's iterations once they no longer change it.
#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/volume.h"

namespace quorvel {

// Labels the voxels (x, y, z) with 0 <= x <= xrange - 2, 0 <= y <= yrange - 2,
// 0 <= z <= nslices - 2 for which member(x, y, z) holds. labels becomes an
// xrange x yrange x nslices volume: 0 outside, a label >= 1 inside. Writes the
// progress lines of the equivalence rounds to log. Returns 1 + the number of
// labels created.
int labelComponents(const std::function<bool(int, int, int)>& member, int xrange, int yrange,
                    int nslices, int zReplicationFactor, Volume<int>& labels, std::ostream& log);

// The same over the voxels of a class volume equal to key (positions outside
// the class volume are not members).
int labelClassComponents(const Volume<short>& classes, short key, int xrange, int yrange,
                         int nslices, int zReplicationFactor, Volume<int>& labels,
                         std::ostream& log);

// The equivalence reduction of one round: labels joined through pairs form a
// class whose representative is the first label of the class's first pair in
// the given order. map (labelCount entries) sends each class member to its
// representative and every other label to itself. Returns the class count.
int reduceEquivalences(const std::vector<std::pair<int, int>>& pairs, int labelCount,
                       std::vector<int>& map);

// Colours of labels 0 .. labelCount - 1, three draws of the 15-bit generator
// each, scaled to 0..255.
std::vector<std::array<int, 3>> drawLabelColours(int labelCount);

// Size filter: sizes[l] (and, when centroids is given, the truncated mean
// position) of every label 0 .. count - 1 over the whole volume, then every
// voxel of a component 1 .. count - 1 smaller than minimum gets label -2 and
// class 0 and its size becomes 0. Entry 0 counts the unlabelled voxels; its
// centroid holds the index sums kept in 32 bits, as the label files carry.
// Labels below 0 or from count on are skipped. Returns the number of labels
// 1 .. count - 1 with a size above 0 afterwards.
int removeSmallComponents(Volume<int>& labels, Volume<short>& classes, int count, int minimum,
                          std::vector<int>& sizes, std::vector<std::array<int, 3>>* centroids);

// Number of labels 1 .. count - 1 with sizes[l] > 0 (bounded by sizes).
int countNonEmpty(const std::vector<int>& sizes, int count);

// Keeps the blue label with the most voxels (the smallest on a tie); every
// voxel of another label >= 1 gets label -2 and class 0.
void keepLargestComponent(Volume<int>& labels, Volume<short>& classes);

}  // namespace quorvel
