#include "grid/grid_arrays.h"

#include <utility>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"

namespace quorvel {
namespace {

// Calls f on each array of a with the field of the same name in g (a grid or
// another GridArrays): the one list of what a GridArrays holds.
template <class A, class G, class F>
void forEachArray(A& a, G& g, F f) {
  f(a.voroVertex, g.voroVertex);
  f(a.oldvoroVertex, g.oldvoroVertex);
  f(a.dualmesh, g.dualmesh);
  f(a.interfaceArray, g.interfaceArray);
  f(a.suvoVertex, g.suvoVertex);
  f(a.surfdualmesh, g.surfdualmesh);
  f(a.surfinterfaceArray, g.surfinterfaceArray);
  f(a.surfMinSpacing, g.surfMinSpacing);
  f(a.suvosizepart, g.suvosizepart);
  f(a.surfdualsizepart, g.surfdualsizepart);
  f(a.surfinterfacesizepart, g.surfinterfacesizepart);
  f(a.surfCenter, g.surfCenter);
  f(a.surfRadius, g.surfRadius);
  f(a.DomainSize, g.DomainSize);
}

template <class T>
void releaseArray(T*& p) {
  releaseRecords(p);
}
template <class T>
void releaseArray(T**& rows) {
  releaseRows(rows);
}

}  // namespace

void GridArrays::swapWith(VoronoiGrid& grid) {
  forEachArray(*this, grid, [](auto& mine, auto& theirs) { std::swap(mine, theirs); });
}

void GridArrays::release() {
  forEachArray(*this, *this, [](auto& mine, auto&) { releaseArray(mine); });
}

}  // namespace quorvel
