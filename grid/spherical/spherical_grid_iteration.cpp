// The volume iteration of the spherical grid: per pass the surface refit,
// the new surface-layer sites, every site's Voronoi cell from its nearest
// candidates, and one Lloyd step; the mean movement of each pass goes to
// the R vector files.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "grid/files/r_vector_file.h"
#include "grid/kernel/generation_support.h"
#include "grid/kernel/one_sided_face_repair.h"
#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/parallel_for.h"
#include "platform/point_distance.h"
#include "platform/random15.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::kMaxNeighbors;
using quorvel::logStream;
using quorvel::releaseRecords;

namespace {

// The entry the candidate selection stops at.
constexpr int kSelectedEntry = 50;

void clearSiteLinks(Vertexx& v) {
  v.numnb = 0;
  v.numSurfCellPoints = 0;
  v.numTriangles = 0;
  for (int k = 0; k < kMaxNeighbors; ++k) {
    v.nb[k] = nullptr;
    v.interfaces[k] = nullptr;
  }
  v.cellCorners.clear();
}

void writeFlags(const VoronoiGrid& g) {
  std::ostream& out = logStream();
  for (int i = 0; i < g.vorosize; ++i) out << (g.voroVertex[i].surfaceVertex ? 1 : 0) << " ";
  out << endl;
}

// Index of a partner site in the site array, or -1.
int siteIndex(const VoronoiGrid& g, const Vertexx* v) {
  if (v == nullptr || v < g.voroVertex || v >= g.voroVertex + g.vorosize) return -1;
  return static_cast<int>(v - g.voroVertex);
}

// Cells of one pass, built before any record is stored so that the dual
// point and face arrays can be allocated at their exact size.
struct PassCells {
  std::vector<int> site;                 // built sites, in index order
  std::vector<quorvel::BuiltCell> cell;  // per built site
};

// Sites per piece of work handed to one core at a time.
constexpr int kSitesPerPiece = 16;

// Builds the cell of site i from its candidates: the nearest sites of its
// subdomain, for a surface-layer site the partners of its surface vertex,
// and after them the sites `extra`; i itself left out.
void buildSiteCell(const VoronoiGrid& g, const quorvel::SiteBuckets& buckets,
                   quorvel::VoronoiCellBuilder& builder, int i, const std::vector<int>& extra,
                   std::vector<NeighborCandidate>& list, std::vector<quorvel::CellCandidate>& used,
                   quorvel::BuiltCell& cell) {
  const Vertexx& v = g.voroVertex[i];
  const double p[3] = {v.x, v.y, v.z};
  list.clear();
  buckets.gather(p, v.subdomain, kSelectedEntry, list);
  if (v.surfaceVertex && v.surfaceLink != nullptr) {
    // Each partner enters once, whatever links lead to it.
    const int partners[2] = {siteIndex(g, v.surfaceLink->surfaceLink),
                             siteIndex(g, v.surfaceLink->outerLink)};
    for (int k : partners) {
      if (k < 0) continue;
      bool present = false;
      for (const NeighborCandidate& c : list) present = present || c.index == k;
      if (present) continue;
      const Vertexx& w = g.voroVertex[k];
      NeighborCandidate c;
      c.index = k;
      c.distance = quorvel::pointDistance(w, p);
      list.push_back(c);
    }
  }
  quorvel::selectCellCandidates(g.voroVertex, i, list, extra, used);
  builder.build(p, used.data(), static_cast<int>(used.size()), cell);
}

// Every cell depends only on the positions at the start of the pass, so the
// cells are built on all cores, each into its own slot; what is reported
// about them is written afterwards in site order.
void buildCells(VoronoiGrid& g, PassCells& cells) {
  std::ostream& out = logStream();
  const quorvel::SiteBuckets buckets(g.voroVertex, g.vorosize);
  for (int i = 0; i < g.vorosize; ++i) {
    if (!g.voroVertex[i].surf2Vertex) cells.site.push_back(i);
  }
  const int count = static_cast<int>(cells.site.size());
  cells.cell.resize(cells.site.size());
  quorvel::parallelFor((count + kSitesPerPiece - 1) / kSitesPerPiece, [&](int piece) {
    quorvel::VoronoiCellBuilder builder;
    quorvel::BuiltCell cell;
    std::vector<NeighborCandidate> list;
    std::vector<quorvel::CellCandidate> used;
    const int end = std::min(count, (piece + 1) * kSitesPerPiece);
    for (int s = piece * kSitesPerPiece; s < end; ++s) {
      buildSiteCell(g, buckets, builder, cells.site[s], {}, list, used, cell);
      cells.cell[s] = cell;  // at its own size, not the work cell's capacity
    }
  });
  for (int s = 0; s < count; ++s) {
    const quorvel::BuiltCell& cell = cells.cell[s];
    if (cell.pointCount > 100) {
      out << "isacounter BIG.\n" << std::flush;
      out << " ---------> isacounter=" << cell.pointCount << endl;
    }
    if (cell.droppedCorners > 0) {
      out << "A face of site " << cells.site[s] << " has more than " << quorvel::kMaxFaceCorners
          << " corners; the others are left out." << endl;
    }
  }
}

// Rebuilds the cells that a one-sided face names, with the sites naming them
// added to their candidates, and puts them in place of the first ones.
void repairPassCells(const VoronoiGrid& g, PassCells& cells) {
  const std::size_t n = cells.site.size();
  std::vector<std::vector<int>> neighbours(n);
  for (std::size_t c = 0; c < n; ++c) neighbours[c] = quorvel::neighboursNamed(cells.cell[c]);
  const quorvel::SiteBuckets buckets(g.voroVertex, g.vorosize);
  quorvel::VoronoiCellBuilder builder;
  std::vector<NeighborCandidate> list;
  std::vector<quorvel::CellCandidate> used;
  std::map<int, quorvel::BuiltCell> rebuilt;
  const quorvel::OneSidedFaceRepair repair = quorvel::repairOneSidedFaces(
      cells.site, neighbours, g.vorosize, [&](int c, const std::vector<int>& extra) {
        quorvel::BuiltCell& cell = rebuilt[c];
        buildSiteCell(g, buckets, builder, cells.site[c], extra, list, used, cell);
        return quorvel::neighboursNamed(cell);
      });
  quorvel::reportOneSidedFaceRepair(logStream(), repair);
  for (auto& [c, cell] : rebuilt) cells.cell[static_cast<std::size_t>(c)] = std::move(cell);
}

// Drops every site's links into the pass arrays and the arrays themselves.
void dropCells(VoronoiGrid& g) {
  for (int i = 0; g.voroVertex != nullptr && i < g.vorosize; ++i) clearSiteLinks(g.voroVertex[i]);
  releaseRecords(g.dualmesh);
  releaseRecords(g.interfaceArray);
  g.dualsize = 0;
  g.interfacesize = 0;
}

}  // namespace

void quorvel::sphere::iterateVolumeGrid(VoronoiGrid& g, int passes) {
  std::ostream& out = logStream();
  seedRandom15(gridSeedTime());
  RVectorFile moved("spmovedm.R", "spmoved <-c(", ", ");
  RVectorFile steps("spmoveds.R", "step <-c(", ",");
  RVectorFile moved153("spmoved153.R", "spmoved153 <-c(", ",");
  out << "++++++++VOROSIZE=" << g.vorosize << endl;
  if (g.voroVertex == nullptr && g.vorosize > 0) {
    throw GridLimitError("There are no sites to iterate.");
  }

  for (int j = 0; j < passes; ++j) {
    for (int i = 0; i < g.vorosize; ++i) clearSiteLinks(g.voroVertex[i]);
    out << "++++++++++++++++++++++99999+++++++\n" << std::flush;
    out << "------- volume iteration=" << j << endl;
    out << " vorosize this iteration = " << g.vorosize << endl;

    for (g.currentSurface = 0; g.currentSurface < g.NumberOfSurfaces; ++g.currentSurface) {
      surfinnerVoro(g, g.currentSurface, 2);
    }
    if (g.NumberOfSurfaces > 0 && g.suvosizepart != nullptr) {
      out << "suvosizepart[0]=" << g.suvosizepart[0] << endl;
    }
    // With one surface there is no surface 1 to report.
    if (g.NumberOfSurfaces > 1 && g.suvosizepart != nullptr) {
      out << "suvosizepart[1]=" << g.suvosizepart[1] << endl;
    }
    out << "0vorosize=" << g.vorosize << endl;
    out << "0vorosize=" << g.vorosize << endl;

    removeVerticesNearSurface(g);
    out << "1vorosize=" << g.vorosize << endl;
    removeFlaggedSites(g);
    out << "2vorosize=" << g.vorosize << endl;
    addSubSurfaceVolumeElements(g);
    out << "after addSubSurfaceVolumeElements:\n" << std::flush;
    writeFlags(g);
    out << "3vorosize=" << g.vorosize << endl;

    releaseRecords(g.dualmesh);
    releaseRecords(g.interfaceArray);
    out << "vorosize=" << g.vorosize << endl;
    g.interfacesize = 0;
    g.dualsize = 0;
    PassCells cells;
    buildCells(g, cells);
    repairPassCells(g, cells);
    // Each cell's records go where the cells before it end, so the cells are
    // stored on all cores; each site orders the corners of its own faces.
    const int built = static_cast<int>(cells.site.size());
    std::vector<long long> faceAt(cells.site.size() + 1, 0), cornerAt(cells.site.size() + 1, 0);
    for (int c = 0; c < built; ++c) {
      const quorvel::BuiltCell& cell = cells.cell[c];
      if (static_cast<int>(cell.faces.size()) > kMaxNeighbors) {
        int none = 0;  // reports the cell as storing it would
        storeBuiltCell(g.voroVertex, cells.site[c], cell, nullptr, none, 0, nullptr, none, 0);
      }
      faceAt[c + 1] = faceAt[c] + static_cast<long long>(cell.faces.size());
      cornerAt[c + 1] = cornerAt[c] + static_cast<long long>(cell.corners.size());
    }
    const long long faceCount = faceAt[built], cornerCount = cornerAt[built];
    if (faceCount > INT_MAX || cornerCount > INT_MAX) {
      throw GridLimitError("The cells have more faces or corners than the grid can count.");
    }
    g.interfaceArray = allocateRecords<InterfaceWIN>(faceCount);
    g.dualmesh = allocateRecords<DualMesh>(cornerCount);
    quorvel::parallelFor((built + kSitesPerPiece - 1) / kSitesPerPiece, [&](int piece) {
      const int end = std::min(built, (piece + 1) * kSitesPerPiece);
      for (int c = piece * kSitesPerPiece; c < end; ++c) {
        int dual = static_cast<int>(cornerAt[c]), face = static_cast<int>(faceAt[c]);
        storeBuiltCell(g.voroVertex, cells.site[c], cells.cell[c], g.dualmesh, dual,
                       static_cast<int>(cornerCount), g.interfaceArray, face,
                       static_cast<int>(faceCount));
        cells.cell[c] = quorvel::BuiltCell();  // stored: its memory goes back now
        g.orderFaceCornersByAngle(g.voroVertex, cells.site[c]);
      }
    });
    g.dualsize = static_cast<int>(cornerCount);
    g.interfacesize = static_cast<int>(faceCount);
    out << "Finished dualmesh computation!\n" << std::flush;
    out << "before dualsize = " << g.dualsize << endl;
    out << "-----------------iteration before computeVoroCellCtr : " << j << endl;

    if (quorvel::recordCount(g.oldvoroVertex) < g.vorosize) {
      releaseRecords(g.oldvoroVertex);
      g.oldvoroVertex = allocateRecords<Vertexx>(quorvel::recordCount(g.voroVertex));
    }
    // Lloyd step. The cells belong to the positions before the move; the
    // copies keep those positions for whatever is built on the cells later.
    quorvel::parallelFor((g.vorosize + kSitesPerPiece - 1) / kSitesPerPiece, [&](int piece) {
      const int end = std::min(g.vorosize, (piece + 1) * kSitesPerPiece);
      for (int i = piece * kSitesPerPiece; i < end; ++i) g.oldvoroVertex[i] = g.voroVertex[i];
    });
    // A cell's volume and centroid depend on that cell alone: they are
    // computed on all cores, and the sites move in order.
    std::vector<double> measured(4 * cells.site.size());
    quorvel::parallelFor((built + kSitesPerPiece - 1) / kSitesPerPiece, [&](int piece) {
      const int end = std::min(built, (piece + 1) * kSitesPerPiece);
      for (int c = piece * kSitesPerPiece; c < end; ++c) {
        double* m = &measured[4 * c];
        m[3] = g.computeVoroCellCtr(g.voroVertex, cells.site[c], m);
      }
    });
    double sum = 0;
    for (int c = 0; c < built; ++c) {
      const int i = cells.site[c];
      Vertexx& v = g.voroVertex[i];
      const double* ctr = &measured[4 * c];
      v.volume = ctr[3];
      if (std::sqrt(ctr[0] * ctr[0] + ctr[1] * ctr[1] + ctr[2] * ctr[2]) < 1.11) {
        const double d[3] = {ctr[0] - v.x, ctr[1] - v.y, ctr[2] - v.z};
        v.x = ctr[0];
        v.y = ctr[1];
        v.z = ctr[2];
        sum += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      }
      removeCornerlessFaces(v, kMaxNeighbors);
    }
    const double mean = g.vorosize > 0 ? sum / g.vorosize : 0.0;
    out << "centroids have moved on average: " << mean << endl;
    moved.append(mean);
    steps.append(j);
  }
  out << "dualsize=" << g.dualsize << endl;
  moved.close();
  steps.close();
  moved153.close();
}

void VoronoiGrid::iterateVolumeGrid(int passes) {
  const bool ok = quorvel::runGridStep("iterateVolumeGrid",
                                       [&] { quorvel::sphere::iterateVolumeGrid(*this, passes); });
  if (!ok) dropCells(*this);
}
