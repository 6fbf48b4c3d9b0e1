// Repair of one-sided faces after a pass of cell construction. A cell built
// from its nearest candidates misses a neighbour that ranks beyond them; that
// neighbour's cell still names it, so the face is seen from one side only and
// the two cells overlap. The repair rebuilds exactly the cells that such a
// face names, with the sites naming them added to their candidates, until
// every face is mutual (or a few rounds have passed). No other cell is
// touched, so cells that were right stay bit for bit what they were.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "grid/kernel/voronoi_cell_construction.h"

namespace quorvel {

struct OneSidedFaceRepair {
  int before = 0;   // one-sided faces found after the pass
  int after = 0;    // one-sided faces left
  int rebuilt = 0;  // cells rebuilt
  int rounds = 0;   // rounds that rebuilt cells
};

// Rebuilds built cell `cell` with the sites `extra` added to its candidates
// (every site that has named it so far, in ascending order) and returns the
// neighbours of the new cell.
using CellRebuild = std::function<std::vector<int>(int cell, const std::vector<int>& extra)>;

// site[c]: the site of built cell c; neighbours[c]: the sites its faces name,
// updated in place. A face towards a site without a built cell has no other
// side and does not count. Sites are indices below siteCount.
OneSidedFaceRepair repairOneSidedFaces(const std::vector<int>& site,
                                       std::vector<std::vector<int>>& neighbours, int siteCount,
                                       const CellRebuild& rebuild);

// The neighbours that built faces name, in face order.
std::vector<int> neighboursNamed(const BuiltFace* faces, int n);
std::vector<int> neighboursNamed(const BuiltCell& cell);

// The one line that reports a repair.
void reportOneSidedFaceRepair(std::ostream& out, const OneSidedFaceRepair& repair);

}  // namespace quorvel
