// grid/files: the grid's file formats (grid file, tetra file, R vector file, qvoronoi import).
// Uses platform/, grid/kernel, grid/dual (the tetra records) and the grid object.
//
// The grid file as plain data: staging records for sites, surface vertices
// and interfaces, a model of the whole file, and its byte codec. The file is
// little-endian, field by field, with no padding; references are stored as the
// position of the target in its array, -1 for none.
//
// decodeGridFile checks every count against its capacity and the bytes left
// before it reserves anything, and every reference the reader uses against the
// array it points into, so a model it returns can be turned into a grid
// without further checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/kernel/grid_records.h"

class VoronoiGrid;

// File form of one volume site or surface vertex.
struct sVertexx {
  std::int32_t index = 0;
  double x = 0, y = 0, z = 0;
  std::vector<std::int32_t> nb;          // neighbour positions, at most 50
  std::vector<std::int32_t> interfaces;  // one face position per neighbour
  bool surfaceVertex = false;
  bool surf2Vertex = false;
  double volume = 0;
  std::int32_t surfaceLink = -1;
  std::int32_t outerLink = -1;    // surface vertices only
  std::int32_t partnerLink = -1;  // volume sites only
  std::int16_t subdomain = 0;
  std::int16_t refinementLevel = 0;  // of a surface vertex: the second copy in its record
  double normal[3] = {};             // surface vertices only
};

// File form of one interface (face or dual edge).
struct sInterface {
  std::int32_t index = 0;
  std::vector<std::int32_t> corners;  // dual-point positions, at most 200
  double area = 0;
};

// One surface grid: its vertices, dual points and dual edges.
struct GridFileSurface {
  std::vector<sVertexx> vertices;
  std::vector<DualMesh> duals;  // index, position and flag are stored
  std::vector<sInterface> interfaces;
};

struct GridFileModel {
  std::int32_t firstSiteCount = 0;  // the file repeats the site count; the second one stands
  std::vector<sVertexx> sites;
  std::vector<DualMesh> duals;
  std::vector<sInterface> interfaces;
  std::vector<GridFileSurface> surfaces;
  bool tetraFlag = false;
};

namespace quorvel {

// Bytes of a volume-site record with n neighbours, a surface-vertex record, a
// dual point and an interface with c corners.
constexpr std::size_t siteRecordBytes(std::size_t n) { return 54 + 8 * n; }
constexpr std::size_t surfaceVertexRecordBytes(std::size_t n) { return 80 + 8 * n; }
constexpr std::size_t kDualRecordBytes = 29;
constexpr std::size_t interfaceRecordBytes(std::size_t c) { return 16 + 4 * c; }

// The file bytes of a model.
std::string encodeGridFile(const GridFileModel& model);

// Parses and checks a whole file. On failure returns false, leaves `out`
// unspecified and puts one sentence into `error` (no trailing period).
bool decodeGridFile(const char* data, std::size_t size, GridFileModel& out, std::string& error);

// The file form of a grid: every site, dual point, interface and surface with
// references turned into the targets' `index`. Counts beyond what a record can
// hold are cut to its capacity; a missing reference becomes -1.
GridFileModel stageGridFile(const VoronoiGrid& grid);

}  // namespace quorvel
