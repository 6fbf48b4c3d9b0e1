// The plain pieces behind the surface dual grid: the bisector planes and their
// lines (grid/kernel/bisector_line.h) and the report of dropped lines.
#pragma once

#include <ostream>

#include "grid/kernel/bisector_line.h"
#include "grid/kernel/grid_records.h"

namespace quorvel {

// The line saying that vertex i had more lines than the caller's 20 slots.
void reportDroppedSurfaceLines(std::ostream& out, int i);

}  // namespace quorvel
