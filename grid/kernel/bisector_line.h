// The bisector plane of a point and a neighbour, and the line in which two
// such planes meet, written as point + t * direction with point.z = 0 and
// direction.z = 1, or, for a line parallel to z = 0, from its point nearest
// the origin along a unit direction. The surface dual grid and the surface
// variant of the partitioned cell computation both form their lines here.
#pragma once

#include "grid/kernel/grid_records.h"

namespace quorvel {

// Plane n . x = d halfway between p and q; n is the unit vector from p to q.
struct SurfaceBisector {
  double n[3] = {};
  double d = 0;
};

SurfaceBisector surfaceBisector(const Vertexx& p, const Vertexx& q);

// Offsets below this magnitude are taken as 0 before the line is formed.
constexpr double kBisectorOffsetTolerance = 1e-8;

// The line of planes a and b, labelled with the two neighbour indices. False
// (line untouched) only when the planes are parallel.
bool bisectorLine(SurfaceBisector a, SurfaceBisector b, int indexA, int indexB,
                  IntersectionLine& line);

}  // namespace quorvel
