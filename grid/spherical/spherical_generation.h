// grid/spherical: the spherical generation (sphere surfaces, volume grid, iteration, variants,
// site refinement). Uses platform/, grid/kernel, grid/files and the grid object.
//
// The steps of the spherical generation as functions that throw
// GridLimitError (or std::bad_alloc) when a count or capacity cannot be met.
// The VoronoiGrid methods of the same names run them under runGridStep;
// generateSphericalGrid chains them directly so that one failure ends the
// whole generation with the previous grid restored.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/kernel/grid_records.h"

class VoronoiGrid;

namespace quorvel {

class SiteBuckets;
namespace sphere {

// Dual points and dual edges a surface row holds per vertex.
constexpr int kSurfaceDualPerVertex = 25;
constexpr int kSurfaceEdgesPerVertex = 35;

// Surface vertices a surface may have; more would not fit the site arrays.
constexpr long long kMaxSurfaceVertices = 4000000;

// Makes sure the per-surface tables of g have NumberOfSurfaces rows.
void ensureSurfaceTables(VoronoiGrid& g);

// Work buffers of one surface cell.
struct SurfaceCellWork {
  struct Plane {
    double normal[3];
    double offset;
    int site;
    double p[3];
  };
  std::vector<NeighborCandidate> list;
  std::vector<NeighborCandidate> near;  // from a bucket search
  std::vector<Plane> planes;
  std::vector<PlaneTriplePoint> points;
};

// Builds the cell of vertex i of surface s from its 19 nearest vertices: its
// corners, neighbours, dual points (from dualCounter on, below dualEnd) and
// dual edges (from edgeCounter on, below edgeEnd).
void buildSurfaceCell(VoronoiGrid& g, int s, int i, SurfaceCellWork& w, int& dualCounter,
                      std::int64_t dualEnd, int& edgeCounter, std::int64_t edgeEnd);
// The two halves of it: the corners alone into w.points (reads positions
// only, so vertices may be done in parallel), and the storing of given
// corners as the vertex's cell points, neighbours, dual points and edges.
// Given buckets of the surface's vertices (all of one subdomain), the nearest
// vertices come from them wherever that cannot change which and in what order.
void surfaceCellCorners(const VoronoiGrid& g, int s, int i, SurfaceCellWork& w,
                        const SiteBuckets* buckets = nullptr);
void storeSurfaceCell(VoronoiGrid& g, int s, int i, const std::vector<PlaneTriplePoint>& points,
                      int& dualCounter, std::int64_t dualEnd, int& edgeCounter,
                      std::int64_t edgeEnd);

void generateSurface(VoronoiGrid& g, int s, double R, const double* c);
void surfinnerVoro(VoronoiGrid& g, int s, int passes);
void removeVerticesNearSurface(VoronoiGrid& g);
void addSubSurfaceVolumeElements(VoronoiGrid& g);
void removeFlaggedSites(VoronoiGrid& g);

// Resets sites[at] to an empty record with its index and position.
Vertexx& freshSite(Vertexx* sites, int at, double x, double y, double z);
// Allocates a site array and its copy array of n records each, or neither.
void allocateSitePair(std::int64_t n, Vertexx*& sites, Vertexx*& copies);

void generateInitialSphericalGrid(VoronoiGrid& g);
void iterateVolumeGrid(VoronoiGrid& g, int passes);
// Grows voroVertex and oldvoroVertex to hold at least `sites` records.
void ensureSiteCapacity(VoronoiGrid& g, long long sites);

}  // namespace sphere
}  // namespace quorvel
