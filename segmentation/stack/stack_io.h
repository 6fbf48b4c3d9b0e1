// segmentation/stack: slice stacks on disk, loading them into the voxel volume, PNG series,
// per-slice thresholds, classes and the histogram file. Uses platform/ and the object.
//
// Slice stacks on disk: the names of a numbered PNG series and the copy of one
// slice image into the voxel volume.
#pragma once

#include <QImage>
#include <QString>

#include "platform/volume.h"
#include "segmentation/surface_tesselation.h"

namespace quorvel {

// The reference path cut before its last run of decimal digits:
// "d/s100.png" -> "d/s", "/x/cell_012.png" -> "/x/cell_", "d2/100.png" -> "d2/".
// A path without any digit keeps everything before its extension.
QString sliceBaseOf(const QString& referencePath);

// base + number (decimal, no leading zeros) + ".png".
QString slicePathOf(const QString& base, int number);

// Copies pixel (x + 1, y + 1) of image into voxel (x, y, z) for every voxel of
// the slice: green and blue, and red too when withRed. Pixels outside a
// smaller image read as 0. z must lie inside the volume.
void copySliceIntensities(const QImage& image, int z, bool withRed, Volume<VoxelRGB>& voxels);

}  // namespace quorvel
