// Hand-building grids for the view tests: rows, neighbour links and faces.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "view/core/view_state.h"

namespace gridtest {

// Entry i is (i / 100, 0, 0): every drawn colour names its entry.
inline std::array<quorvel::Colour3, 20> numberedTable() {
  std::array<quorvel::Colour3, 20> t;
  for (int i = 0; i < 20; ++i) t[i] = {i / 100.0, 0.0, 0.0};
  return t;
}

// Per-surface count and row tables for `surfaces` surfaces, all empty.
inline void setRows(VoronoiGrid& g, int surfaces) {
  g.NumberOfSurfaces = surfaces;
  g.suvosizepart = quorvel::allocateRecords<int>(surfaces);
  g.surftrisizepart = quorvel::allocateRecords<int>(surfaces);
  g.suvoVertex = quorvel::allocateRecords<Vertexx*>(surfaces);
  g.surftrigrid = quorvel::allocateRecords<SurfTri*>(surfaces);
}

// Appends neighbour w of v with their shared face.
inline void link(Vertexx& v, Vertexx* w, InterfaceWIN* face) {
  v.nb[v.numnb] = w;
  v.interfaces[v.numnb] = face;
  ++v.numnb;
}

inline void setCorners(InterfaceWIN& f, std::vector<DualMesh*> cs) {
  ASSERT_TRUE(f.corners.assign(cs.data(), static_cast<int>(cs.size())));
  f.count = static_cast<int>(cs.size());
}

}  // namespace gridtest
