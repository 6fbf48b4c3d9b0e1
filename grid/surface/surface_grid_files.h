// grid/surface: the road from triangulated surfaces (surface grid files, test geometries, surface
// dual grid, volume grid inside them). Uses platform/, kernel, dual, files and the grid object.
//
// The surface grid file as plain data and its reader. A surface grid file
// holds triangulated surfaces: big-endian (the toolkit's data stream) int32
// surface count, the vertex counts, the triangle counts, then every vertex
// record of every surface (index, position, neighbour positions, one unused
// int32, triangle positions, normal) and every triangle record (index, three
// corner positions, normal, centroid). Positions refer to the same surface.
// The program reads such files and writes none.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/kernel/grid_records.h"

namespace quorvel {

constexpr int kSurfaceTrianglesPerVertex = 10;  // triangle slots per vertex of a surface

struct SurfaceGridVertex {
  std::int32_t index = 0;
  double position[3] = {};
  std::vector<std::int32_t> neighbours;
  std::vector<std::int32_t> triangles;
  double normal[3] = {};
};

struct SurfaceGridTriangle {
  std::int32_t index = 0;
  std::int32_t corners[3] = {};
  double normal[3] = {};
  double centroid[3] = {};
};

struct SurfaceGridSurface {
  std::vector<SurfaceGridVertex> vertices;
  std::vector<SurfaceGridTriangle> triangles;
};

struct SurfaceGridModel {
  std::vector<SurfaceGridSurface> surfaces;
};

// Parses a surface grid file. With singleSurface the stored surface count is
// read and ignored and exactly one surface follows. Every count is checked
// against its capacity (20 neighbours and 20 triangles per vertex, 10
// triangles per vertex of a surface) and the bytes left, every position
// against its surface, before anything is allocated. On failure returns false
// with one phrase (no trailing period) in `error`; so does a file with bytes
// after its last record.
bool decodeSurfaceGridFile(const QByteArray& bytes, bool singleSurface, SurfaceGridModel& out,
                           std::string& error);

// Sets to null every surfaceLink, outerLink and partnerLink of sites[0..n)
// that points into [begin, end): links into an array about to be released.
void clearLinksInto(Vertexx* sites, std::int64_t n, const Vertexx* begin, const Vertexx* end);

}  // namespace quorvel
