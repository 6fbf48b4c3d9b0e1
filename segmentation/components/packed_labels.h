// A label volume kept as runs of equal values, slice by slice: a few bytes
// per run instead of four per voxel, for a volume whose labels sit in few
// long runs (a component's voxels along a row). LabelSlices reads the slices
// of either form one at a time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/volume.h"

namespace quorvel {

class PackedLabels {
 public:
  // Packs every slice of the volume (on all cores).
  void pack(const Volume<int>& labels);
  void clear();

  int nx() const { return nx_; }
  int ny() const { return ny_; }
  int nz() const { return nz_; }
  bool empty() const { return nz_ == 0; }

  // Slice z unpacked into out (nx * ny values, x fastest).
  void unpackSlice(int z, int* out) const;

 private:
  int nx_ = 0, ny_ = 0, nz_ = 0;
  std::vector<std::vector<std::pair<int32_t, uint32_t>>> slices_;  // (value, length)
};

// The slices of a label volume, full or packed.
class LabelSlices {
 public:
  explicit LabelSlices(const Volume<int>& full) : full_(&full) {}
  explicit LabelSlices(const PackedLabels& packed) : packed_(&packed) {}

  int nx() const { return full_ ? full_->nx() : packed_->nx(); }
  int ny() const { return full_ ? full_->ny() : packed_->ny(); }
  int nz() const { return full_ ? full_->nz() : packed_->nz(); }

  // Slice z (nx * ny values, x fastest): in the full volume itself, or
  // unpacked into scratch.
  const int* slice(int z, std::vector<int>& scratch) const;

 private:
  const Volume<int>* full_ = nullptr;
  const PackedLabels* packed_ = nullptr;
};

}  // namespace quorvel
