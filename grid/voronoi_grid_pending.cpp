// Grid operations not built yet: empty bodies so that callers link. Whoever
// builds an operation removes its stub here.
#include "grid/voronoi_grid.h"
