// Parsing qvoronoi's "o" output: dimension, vertex count V, region count R,
// one more number, V vertices of three coordinates (the first the point at
// infinity), then R regions of a count and that many vertex indices.
#pragma once

#include <QByteArray>
#include <string>
#include <vector>

#include "grid/kernel/grid_records.h"

namespace quorvel {

struct QhullDiagram {
  std::vector<DualMesh> vertices;  // index and x, y, z set
  struct Region {
    std::vector<int> corners;  // vertex positions
  };
  std::vector<Region> regions;
};

// Parses text into out. On malformed text (a dimension other than 3, a count
// out of range, a vertex index outside the vertex list, a region of more
// than kMaxQhullCorners corners, a number missing) returns false with the
// reason in error and leaves out empty.
bool parseQhullVoronoi(const QByteArray& text, QhullDiagram& out, std::string& error);

}  // namespace quorvel
