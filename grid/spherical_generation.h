// The steps of the spherical generation as functions that throw
// GridLimitError (or std::bad_alloc) when a count or capacity cannot be met.
// The VoronoiGrid methods of the same names run them under runGridStep;
// generateSphericalGrid chains them directly so that one failure ends the
// whole generation with the previous grid restored.
#pragma once

class VoronoiGrid;

namespace quorvel {
namespace sphere {

// Dual points and dual edges a surface row holds per vertex.
constexpr int kSurfaceDualPerVertex = 25;
constexpr int kSurfaceEdgesPerVertex = 35;

// Surface vertices a surface may have; more would not fit the site arrays.
constexpr long long kMaxSurfaceVertices = 4000000;

// Makes sure the per-surface tables of g have NumberOfSurfaces rows.
void ensureSurfaceTables(VoronoiGrid& g);

void generateSurface(VoronoiGrid& g, int s, double R, const double* c);
void surfinnerVoro(VoronoiGrid& g, int s, int passes);
void removeVerticesNearSurface(VoronoiGrid& g);
void addSubSurfaceVolumeElements(VoronoiGrid& g);
void removeFlaggedSites(VoronoiGrid& g);

void generateInitialSphericalGrid(VoronoiGrid& g);
void iterateVolumeGrid(VoronoiGrid& g, int passes);
// Grows voroVertex and oldvoroVertex to hold at least `sites` records.
void ensureSiteCapacity(VoronoiGrid& g, long long sites);

}  // namespace sphere
}  // namespace quorvel
