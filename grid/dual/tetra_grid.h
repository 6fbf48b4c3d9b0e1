// grid/dual: the dual tetrahedral grid and the surface triangle grids of a Voronoi grid.
// Uses platform/, grid/kernel and the grid object.
//
// The tetra file as plain data and its byte codec, and the finishing of a
// surface triangle. The tetra file goes beside a grid file: big-endian
// int32 throughout (the toolkit's data stream), the tetrahedron count, one
// triangle count per surface, then the tetrahedra (index and four site
// positions) and the triangles of each surface (index and three vertex
// positions). It carries no surface count: the grid it belongs to gives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/kernel/grid_records.h"

class VoronoiGrid;

namespace quorvel {

struct TetraFileModel {
  std::vector<std::array<std::int32_t, 5>> tetras;                  // index, sites 0..3
  std::vector<std::vector<std::array<std::int32_t, 4>>> triangles;  // per surface: index, corners
};

std::string encodeTetraFile(const TetraFileModel& model);

// Parses a tetra file for a grid of `siteCount` volume sites and
// vertexCounts.size() surfaces with vertexCounts[s] vertices each. The size
// must match the counts exactly, every site index must name a volume site and
// every corner a vertex of its own surface. On failure returns false with one
// sentence (no trailing period) in `error`.
bool decodeTetraFile(const char* data, std::size_t size, std::int64_t siteCount,
                     const std::vector<int>& vertexCounts, TetraFileModel& out, std::string& error);

// Vertices of surface s that exist: suvosizepart[s], or 0 when the grid has
// no such row (fewer rows than NumberOfSurfaces, or none at all).
int surfaceVertexCount(const VoronoiGrid& grid, int s);

// Unit normal of a triangle, turned away from the origin (the side of the
// first corner that lies farther from the origin), and its centroid. A
// triangle with coincident or collinear corners keeps a zero normal.
void finishSurfaceTriangle(SurfTri& triangle);

}  // namespace quorvel
