// The plain geometry behind the surface dual grid: the bisector plane of a
// surface vertex and a neighbour, and the line in which two such planes meet,
// written as point + t * direction with point.z = 0 and direction.z = 1, or,
// for a line parallel to z = 0, from its point nearest the origin along a
// unit direction.
#pragma once

#include <ostream>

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

// The line saying that vertex i had more lines than the caller's 20 slots.
void reportDroppedSurfaceLines(std::ostream& out, int i);

}  // namespace quorvel
