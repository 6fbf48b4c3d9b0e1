// grid/kernel: records and record arrays, vector helpers, bisector lines, sorting, cell geometry
// and the Voronoi cell construction all generations share. Uses platform/ and the grid object.
//
// The records the grid code shares: sites (Vertexx), dual points (DualMesh),
// faces (InterfaceWIN), surface triangles, tetrahedra, qhull regions,
// measuring points and the work records of the Voronoi cell construction,
// with the fixed capacities they obey.
//
// All records are plain data: every field starts at zero, so a record array
// from allocateRecords (record_arrays.h) or a value-initialised record is an
// empty record. A record's pointers refer into other arrays of the grid and
// own nothing.
#pragma once

#include <cstdint>

#include "grid/kernel/corner_list.h"

namespace quorvel {

// Fixed capacities. Code that fills the lists checks them and reports a
// record that would overflow.
constexpr int kMaxNeighbors = 50;          // neighbours and faces of a site
constexpr int kMaxSurfaceNeighbors = 20;   // neighbours of a surface vertex
constexpr int kMaxCellCorners = 500;       // corners of one cell
constexpr int kMaxFaceCorners = 200;       // corners of one face
constexpr int kMaxSurfCellPoints = 20;     // corners of a surface cell
constexpr int kMaxVertexTriangles = 20;    // triangles at a surface vertex
constexpr int kMaxQhullCorners = 500;      // corners of a qhull region (a cell's)
constexpr int kMaxIntersectionLines = 20;  // lines kept for the debug view
constexpr int kMeasuringPoints = 100;      // points of the measuring line
constexpr int kHistorySteps = 5000;        // steps of the history tables
constexpr int kHistoryCells = 2000;        // cells of the history tables
constexpr int kConcHistorySites = 60000;   // sites of the snapshot table
constexpr int kConcHistoryColumns = 50;    // snapshots per site
constexpr int kConcTimeSteps = 500;        // columns of a loaded concentration row
constexpr int kRkTestSeries = 3;           // series of the Runge-Kutta test
constexpr int kRkTestEntries = 20000;      // entries per Runge-Kutta series
constexpr int kDomainCounts = 3;           // subdomains counted by the loader

}  // namespace quorvel

struct DualMesh;
struct InterfaceWIN;
struct SurfTri;

// A site: a volume site of the grid or a vertex of a surface grid.
struct Vertexx {
  int index = 0;  // own position in its array
  double x = 0, y = 0, z = 0;
  Vertexx* nb[quorvel::kMaxNeighbors] = {};               // neighbours (a surface vertex uses 20)
  int numnb = 0;                                          // neighbours, and faces
  InterfaceWIN* interfaces[quorvel::kMaxNeighbors] = {};  // entry k: face shared with nb[k]
  // The cell's corner records, each once (collected from the faces).
  quorvel::CornerList<quorvel::kMaxCellCorners> cellCorners;
  double surfCellPoints[quorvel::kMaxSurfCellPoints][3] =
      {};  // surface cell corners, in ring order
  int numSurfCellPoints = 0;
  bool surfaceVertex = false;      // on a surface layer (surface vertex or a partner of one)
  bool surf2Vertex = false;        // outside the outermost surface: gets no cell
  double volume = 0;               // cell volume (cell area for a surface vertex)
  Vertexx* surfaceLink = nullptr;  // volume site: its surface vertex; surface vertex: inner partner
  Vertexx* outerLink = nullptr;    // surface vertex: its outer partner
  Vertexx* partnerLink = nullptr;  // partner of a surface-layer site
  std::int16_t subdomain = 0;      // -1 for none
  std::int16_t refinementLevel = 0;
  double normal[3] = {};  // outward unit normal of a surface vertex
  SurfTri* triangles[quorvel::kMaxVertexTriangles] = {};
  int numTriangles = 0;
};

// A dual point: a corner of one or more cells (also a qhull vertex or a
// surface dual point).
struct DualMesh {
  int index = 0;
  double x = 0, y = 0, z = 0;
  double radius = 0;  // scratch key of the face-corner ordering
  double angle = 0;   // scratch key of the face-corner ordering
  std::uint8_t flag = 0;
  std::uint8_t surfacePlane = 0;  // built from a plane of a surf2Vertex neighbour
};

// The face between two neighbouring sites; on a surface grid the dual edge
// between two surface vertices.
struct InterfaceWIN {
  int index = 0;
  // The face corners, in boundary order once ordered; slots past them read null.
  quorvel::CornerList<quorvel::kMaxFaceCorners> corners;
  int count = 0;    // number of corners
  double area = 0;  // face area; edge length on a surface grid
};

struct SurfTri {
  int index = 0;  // -2 marks a repeated triangle
  Vertexx* corners[3] = {};
  double normal[3] = {};    // outward unit normal
  double centroid[3] = {};  // from the surface grid file
  std::uint8_t flag = 0;
};

struct Tetra {
  int index = 0;
  Vertexx* sites[4] = {};
};

struct QhullRegion {
  int index = 0;
  // Into qhullVertices. Real diagrams have regions of far more than 50
  // corners, so they are held like a cell's corners.
  quorvel::CornerList<quorvel::kMaxQhullCorners> corners;
  int count = 0;
};

struct MeasuringPoint {
  double x = 0, y = 0, z = 0;
  int site = 0;  // nearest inner site
};

// A candidate site with its distance to the site whose cell is built.
struct NeighborCandidate {
  int index = 0;
  double distance = 0;  // the sort key
  std::uint8_t flag = 0;
};

// True when a's distance is below b's.
bool candidateDistanceLess(const NeighborCandidate& a, const NeighborCandidate& b);

// Bisector plane of a site and one candidate.
struct BisectorPlane {
  double midpoint[3] = {};
  double normal[3] = {};  // unit vector from the site to the candidate
  std::uint8_t nbSurfaceVertex = 0;
  std::uint8_t nbSurf2Vertex = 0;
};

// Intersection point of three bisector planes with the candidates behind them.
struct PlaneTriplePoint {
  double x = 0, y = 0, z = 0;
  int sites[3] = {};
  std::uint8_t surfacePlane = 0;
};

// A line of the surface dual grid: point + t * direction, point.z = 0,
// direction.z = 1 (a line parallel to z = 0: any point, unit direction).
struct IntersectionLine {
  double point[3] = {};
  double direction[3] = {};
  int neighbours[2] = {};  // Vertexx::index of the two neighbours
};

// A triangle of the test geometries: corners a, b, c.
struct ListTriangle {
  double a[3] = {};
  double b[3] = {};
  double c[3] = {};
};

// A triangle of the icosphere conversion.
struct IcoTriangle {
  int index = 0;
  Vertexx* corners[3] = {};
  double normal[3] = {};
  double centroid[3] = {};
};

// Nodes of the edge and tetrahedron rings read by debug views.
struct RingPoint {
  double x = 0, y = 0, z = 0;
};
struct EdgeNode {
  RingPoint* ends[2] = {};
};
struct TetraNode {
  RingPoint* corners[4] = {};
};

// One (value, t) entry of a Runge-Kutta test series.
struct RkTestPoint {
  double value = 0;
  double t = 0;
};

class VoronoiGrid;

// Argument of the partitioned cell routines: part ID 0..9 of the sites.
struct ThreadArgs {
  int ID = 0;
  int surface = 0;  // not read
  VoronoiGrid* grid = nullptr;
};
