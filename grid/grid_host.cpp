#include "grid/grid_host.h"
