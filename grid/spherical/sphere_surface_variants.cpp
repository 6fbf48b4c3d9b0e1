// Routines beside the sphere surfaces that no command invokes: a second tier
// of sites outside a surface, the ring report, the removal of sites close to
// surface vertices, and the cell construction of one tenth of a surface.
#include <cmath>
#include <string>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::endl;
using quorvel::logStream;
using quorvel::recordCount;

namespace {

// The order of the tests matters: the row pointer is read only once the table exists and the index
// is within it.
bool surfaceExists(const VoronoiGrid& g, int s) {
  return g.suvoVertex != nullptr && g.suvosizepart != nullptr && s >= 0 && s < g.NumberOfSurfaces &&
         s < recordCount(g.suvoVertex) && g.suvoVertex[s] != nullptr;
}

}  // namespace

// Writes one site for each vertex of the current surface, on the sphere of radius 1.02 about the
// origin and in the same direction as the vertex. A vertex at (0, 0, 2) has length 2 and scale
// 0.51, which gives (0, 0, 1.02).
void VoronoiGrid::generateSecondTier() {
  std::ostream& out = logStream();
  const int s = currentSurface;
  if (!surfaceExists(*this, s) || voroVertex == nullptr) {
    out << "generateSecondTier: there is no surface " << s << "." << endl;
    return;
  }
  int n = suvosize < suvosizepart[s] ? suvosize : suvosizepart[s];
  if (n < 0) n = 0;
  // Tested before the first write, and summed in 64 bits so that a large count cannot overflow.
  if (innervorosize < 0 || innervorosize + static_cast<std::int64_t>(n) > recordCount(voroVertex)) {
    out << "generateSecondTier: the site array cannot hold the second tier." << endl;
    return;
  }
  for (int k = 0; k < n; ++k) {
    const Vertexx& e = suvoVertex[s][k];
    const double len = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    Vertexx& site = voroVertex[innervorosize + k];
    site = Vertexx();
    site.index = innervorosize + k;
    // A vertex at the origin has no direction; its site stays at the origin instead of dividing by
    // zero.
    const double scale = len > 0 ? 1.02 / len : 0.0;
    site.x = e.x * scale;
    site.y = e.y * scale;
    site.z = e.z * scale;
    site.surfaceVertex = true;
    site.surf2Vertex = true;
  }
  out << "vorosize BEFORE 2nd tier generation =" << vorosize << endl;
  out << "ratio strictlyinnervorosize/innervorosize= "
      << (innervorosize != 0 ? static_cast<double>(strictlyinnervorosize) / innervorosize : 0.0)
      << endl;
  // Set from innervorosize and not added to vorosize: the tier replaces whatever stood behind the
  // inner sites.
  vorosize = innervorosize + n;
  out << "vorosize after 2nd tier generation =" << vorosize << endl;
}

// Logs the rings and returns the number of vertices they add up to, without creating any. For
// radius 1, spacing 0.1 and adjustment 1, dtheta is about 0.1, and the equator has 62.83 + 0.5 cut
// to 63 vertices.
int VoronoiGrid::printSurfaceRings(double radius) {
  std::ostream& out = logStream();
  const double h = InitialGridSpacing;
  const double A = SurfaceAdjustment;
  const double dtheta = 2.0 * std::asin(h / (2.0 * radius)) / A;
  out << "dtheta=" << dtheta << endl;
  out << "Radius=" << radius << endl;
  out << "SurfaceAdjustment=" << A << endl;
  out << "InitialGridSpacing" << h << endl;
  double R = radius;
  if (surfRadius != nullptr && currentSurface >= 0 && currentSurface < recordCount(surfRadius)) {
    // The ring sizes use the stored radius of the current surface where there is one, while dtheta
    // comes from the argument.
    R = surfRadius[currentSurface];
  }
  // A spacing above twice the radius makes asin return NaN, which fails the first test. The last
  // test bounds the loop to about a million rings.
  if (!(dtheta > 0) || !(h > 0) || 1.57085 / dtheta > 1e6) return 0;
  long long total = 0;
  for (double theta = 1.57085; theta > 0; theta -= dtheta) {
    const double U1 = std::sin(theta) * 6.2834 * R;
    const double count = U1 * A / h + 0.5;
    const long long n = count > 0 ? static_cast<long long>(count) : 0;
    out << "U1=" << U1 << endl;
    out << "numberofverticescurrentcircle=" << n << endl;
    // Only the first ring, at the starting angle, counts once; each later ring stands for one
    // above and one below the equator.
    total += theta < 1.57085 ? 2 * n : n;
  }
  return static_cast<int>(total);
}

// Removes the sites that lie too close to any surface vertex. The limit shrinks with refinement:
// for a surface spacing of 0.1 it is 0.108 at level 0, 0.096 at level 1 and 0.084 beyond.
void VoronoiGrid::removeCloseVertices() {
  std::ostream& out = logStream();
  out << "vorosize before close removal = " << vorosize << endl;
  if (voroVertex == nullptr || surfMinSpacing == nullptr) return;
  for (int s = 0; s < NumberOfSurfaces; ++s) {
    if (!surfaceExists(*this, s)) continue;
    int deleted = 0;
    for (int k = 0; k < suvosizepart[s]; ++k) {
      const Vertexx& e = suvoVertex[s][k];
      for (int v = 0; v < vorosize;) {
        Vertexx& site = voroVertex[v];
        const double factor =
            site.refinementLevel <= 0 ? 1.08 : (site.refinementLevel == 1 ? 0.96 : 0.84);
        const double d =
            std::sqrt((site.x - e.x) * (site.x - e.x) + (site.y - e.y) * (site.y - e.y) +
                      (site.z - e.z) * (site.z - e.z));
        if (d < surfMinSpacing[s] * factor) {
          // The last site fills the gap, so the order of the sites changes. The index v is not
          // advanced, because the moved site still has to be tested against this vertex.
          site = voroVertex[vorosize - 1];
          site.index = v;
          --vorosize;
          ++deleted;
        } else {
          ++v;
        }
      }
    }
    out << "Numberofdeletedvertices in surface " << s << " = " << deleted << endl;
    out << "vorosize after surf:" << s << " close removal = " << vorosize << endl;
  }
}

// Part ID of ten builds the cells of its tenth of the vertices of the
// current surface. Its dual points and edges go to the same tenth of the
// surface rows, so the parts never write each other's records.
void VoronoiGrid::surface_thread(ThreadArgs* args) {
  if (args == nullptr || args->grid == nullptr || args->ID < 0 || args->ID > 9) return;
  VoronoiGrid& g = *args->grid;
  const int ID = args->ID;
  const int s = g.currentSurface;
  std::ostream& out = logStream();
  out << " in surface_thread no " << ID << endl;
  if (!surfaceExists(g, s)) return;
  int n = g.suvosize < g.suvosizepart[s] ? g.suvosize : g.suvosizepart[s];
  if (n < 0) n = 0;
  // The end of one part is the start of the next, so the ten parts cover all vertices without
  // overlap. With n = 25, part 0 takes 0 to 1, part 1 takes 2 to 4 and part 9 takes 22 to 24. The
  // 64-bit product cannot overflow.
  const int start = static_cast<int>(static_cast<long long>(ID) * n / 10);
  const int end = static_cast<int>(static_cast<long long>(ID + 1) * n / 10);
  out << "surface start (" << ID << ") = " << start << endl;
  out << "surface ende (" << ID << ") = " << end << endl;
  out << "surface thread ID = " << ID << endl;
  const std::int64_t dualRow = recordCount(g.surfdualmesh[s]);
  const std::int64_t edgeRow = recordCount(g.surfinterfaceArray[s]);
  // Record slices follow the vertex slices: with 300 dual points and 25 vertices, the part for
  // vertices 2 to 4 writes records 24 to 59. The divisor falls back to 1 for a surface without
  // vertices.
  int dualCounter = static_cast<int>(dualRow * start / (n > 0 ? n : 1));
  int edgeCounter = static_cast<int>(edgeRow * start / (n > 0 ? n : 1));
  const std::int64_t dualEnd = dualRow * end / (n > 0 ? n : 1);
  const std::int64_t edgeEnd = edgeRow * end / (n > 0 ? n : 1);
  out << "starting loop (" << ID << ") = " << start << endl;
  quorvel::sphere::SurfaceCellWork work;
  quorvel::runGridStep("surface_thread", [&] {
    for (int i = start; i < end; ++i) {
      quorvel::sphere::buildSurfaceCell(g, s, i, work, dualCounter, dualEnd, edgeCounter, edgeEnd);
      out << " suvi = (" << ID << ") = " << i << endl;
    }
  });
}
