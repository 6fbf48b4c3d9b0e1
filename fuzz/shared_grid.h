// The grid of a grid fuzz target: one for the process, as the program has,
// so every load replaces what the last one left (a grid is also too large to
// build for each input). A second one takes what a target saved.
#pragma once

#include "grid/voronoi_grid.h"

namespace quorvel::fuzz {

inline VoronoiGrid& sharedGrid() {
  static VoronoiGrid* grid = new VoronoiGrid(nullptr);
  return *grid;
}

inline VoronoiGrid& reloadedGrid() {
  static VoronoiGrid* grid = new VoronoiGrid(nullptr);
  return *grid;
}

}  // namespace quorvel::fuzz
