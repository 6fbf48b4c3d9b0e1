// A hand-filled SurfaceTesselation as one pipeline run leaves it, small
// enough to check its files byte by byte.
#pragma once

#include <QString>
#include <memory>

#include "support/file_helpers.h"

class SurfaceTesselation;

namespace labelfix {

// 5 x 4 x 3 voxels, data-set directory `dir`:
// - green label 1 (kept, interfacing): voxels (1,1,1) class 2 and (2,1,1) class 10;
// - green label 2 (removed by the size filter): voxel (3,2,1), -2, class 0;
// - green label 3: a gap, no voxel;
// - blue label 1: voxel (3,1,1) class 3; blue label 2 removed: voxel (1,2,1) -2.
// Label colours: 1 (10, 20, 30), 2 (40, 50, 60), 3 (70, 80, 90).
std::unique_ptr<SurfaceTesselation> makeLabelledStack(const QString& dir);

}  // namespace labelfix
