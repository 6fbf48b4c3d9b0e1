// The cell builder against the literal construction that forms every plane
// triple and filters all their points: on random sites, regular lattices
// (corners shared by many planes, ties everywhere), lattices with a tiny
// jitter, and with the other constructions' tolerances, every built cell must
// be the same bit for bit: point count, kept points in order, neighbours,
// faces and corners. And the default "Generate Grid" against the literal
// construction of every cell from the positions it started from: the same
// records, face areas, volumes and moved sites.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/one_sided_face_repair.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/voronoi_grid.h"
#include "literal_cell_builder.h"
#include "platform/log.h"
#include "platform/parallel_for.h"
#include "platform/random15.h"

namespace {

using Site = std::array<double, 3>;

double unit() { return quorvel::random15() / 32767.0; }

std::uint64_t bitsOf(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The k nearest other sites of i, nearest first, equal distances by index.
std::vector<quorvel::CellCandidate> nearest(const std::vector<Site>& sites, int i, int k) {
  std::vector<std::pair<double, int>> order;
  for (int j = 0; j < static_cast<int>(sites.size()); ++j) {
    if (j == i) continue;
    const double dx = sites[j][0] - sites[i][0], dy = sites[j][1] - sites[i][1],
                 dz = sites[j][2] - sites[i][2];
    order.emplace_back(dx * dx + dy * dy + dz * dz, j);
  }
  std::sort(order.begin(), order.end());
  std::vector<quorvel::CellCandidate> out;
  for (int c = 0; c < k && c < static_cast<int>(order.size()); ++c) {
    quorvel::CellCandidate cand;
    cand.index = order[c].second;
    for (int d = 0; d < 3; ++d) cand.p[d] = sites[cand.index][d];
    // Some candidates flagged, so the corners' plane flags are compared too.
    cand.surf2Vertex = cand.index % 7 == 0 ? 1 : 0;
    cand.surfaceVertex = cand.index % 5 == 0 ? 1 : 0;
    out.push_back(cand);
  }
  return out;
}

void expectSameCell(const quorvel::BuiltCell& want, const std::vector<PlaneTriplePoint>& wantPoints,
                    const quorvel::BuiltCell& got, const std::vector<PlaneTriplePoint>& gotPoints) {
  ASSERT_EQ(got.pointCount, want.pointCount);
  ASSERT_EQ(gotPoints.size(), wantPoints.size());
  for (std::size_t k = 0; k < wantPoints.size(); ++k) {
    const PlaneTriplePoint &a = wantPoints[k], &b = gotPoints[k];
    ASSERT_EQ(bitsOf(b.x), bitsOf(a.x)) << "point " << k;
    ASSERT_EQ(bitsOf(b.y), bitsOf(a.y)) << "point " << k;
    ASSERT_EQ(bitsOf(b.z), bitsOf(a.z)) << "point " << k;
    for (int s = 0; s < 3; ++s) ASSERT_EQ(b.sites[s], a.sites[s]) << "point " << k;
    ASSERT_EQ(b.surfacePlane, a.surfacePlane) << "point " << k;
  }
  ASSERT_EQ(got.droppedCorners, want.droppedCorners);
  ASSERT_EQ(got.faces.size(), want.faces.size());
  for (std::size_t f = 0; f < want.faces.size(); ++f) {
    ASSERT_EQ(got.faces[f].neighbour, want.faces[f].neighbour) << "face " << f;
    ASSERT_EQ(got.faces[f].first, want.faces[f].first) << "face " << f;
    ASSERT_EQ(got.faces[f].count, want.faces[f].count) << "face " << f;
  }
  ASSERT_EQ(got.corners.size(), want.corners.size());
  for (std::size_t c = 0; c < want.corners.size(); ++c) {
    for (int d = 0; d < 3; ++d) {
      ASSERT_EQ(bitsOf(got.corners[c].p[d]), bitsOf(want.corners[c].p[d])) << "corner " << c;
    }
    ASSERT_EQ(got.corners[c].surfacePlane, want.corners[c].surfacePlane) << "corner " << c;
  }
}

// Builds every site's cell both ways; returns the number of cells with a
// corner that more than three planes share (points of one corner from
// several triples), so a family shows it exercised the degenerate case.
int compareAll(const std::vector<Site>& sites, const quorvel::CellBuildSettings& settings,
               int candidates = 49) {
  quorvel::VoronoiCellBuilder builder(settings);
  quorvel::BuiltCell want, got;
  std::vector<PlaneTriplePoint> wantPoints;
  int shared = 0;
  for (int i = 0; i < static_cast<int>(sites.size()); ++i) {
    SCOPED_TRACE("site " + std::to_string(i));
    const auto cand = nearest(sites, i, candidates);
    const int n = static_cast<int>(cand.size());
    quorvel::testing::literalCellBuild(settings, sites[i].data(), cand.data(), n, want,
                                       &wantPoints);
    builder.build(sites[i].data(), cand.data(), n, got);
    expectSameCell(want, wantPoints, got, builder.points());
    if (::testing::Test::HasFatalFailure()) return shared;
    int repeats = 0;
    for (std::size_t a = 0; a < wantPoints.size(); ++a) {
      for (std::size_t b = a + 1; b < wantPoints.size(); ++b) {
        const double d = std::fabs(wantPoints[a].x - wantPoints[b].x) +
                         std::fabs(wantPoints[a].y - wantPoints[b].y) +
                         std::fabs(wantPoints[a].z - wantPoints[b].z);
        if (d < 1e-9) ++repeats;
      }
    }
    if (repeats > 0) ++shared;
  }
  return shared;
}

// A lattice of side^3 cells of the given kind about the origin, each site
// moved by up to `jitter` along every axis.
std::vector<Site> lattice(const char* kind, int side, double step, double jitter) {
  std::vector<Site> basis = {{0, 0, 0}};
  if (std::string(kind) == "bcc") basis.push_back({0.5, 0.5, 0.5});
  if (std::string(kind) == "fcc") {
    basis.push_back({0.5, 0.5, 0});
    basis.push_back({0.5, 0, 0.5});
    basis.push_back({0, 0.5, 0.5});
  }
  std::vector<Site> out;
  const double half = (side - 1) / 2.0;
  for (int z = 0; z < side; ++z) {
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        for (const Site& b : basis) {
          Site s = {(x + b[0] - half) * step, (y + b[1] - half) * step, (z + b[2] - half) * step};
          for (double& c : s) c += jitter * (2.0 * unit() - 1.0);
          out.push_back(s);
        }
      }
    }
  }
  return out;
}

quorvel::CellBuildSettings defaults() { return quorvel::CellBuildSettings(); }

// The partitioned construction's tolerances and limit.
quorvel::CellBuildSettings wide() {
  quorvel::CellBuildSettings s;
  s.filterTolerance = 1e-8;
  s.equidistance = 1e-8;
  s.farLimit = 2.0;
  return s;
}

}  // namespace

TEST(CellBuilderReference, RandomSitesInACube) {
  quorvel::seedRandom15(811);
  std::vector<Site> sites(300);
  for (Site& s : sites) {
    for (double& c : s) c = 2.0 * unit() - 1.0;
  }
  compareAll(sites, defaults());
  compareAll(sites, wide());
}

TEST(CellBuilderReference, RegularLatticesWithManyPlanesPerCorner) {
  quorvel::seedRandom15(5);
  struct Case {
    const char* kind;
    int side;
    double step;
  };
  // Steps that are and are not exact in binary, lattices centred on a site
  // and between sites (bisectors through the origin have a zero offset).
  for (const Case& c :
       {Case{"cubic", 7, 0.125}, Case{"cubic", 6, 0.1}, Case{"bcc", 4, 0.2}, Case{"fcc", 3, 0.3}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.step));
    const std::vector<Site> sites = lattice(c.kind, c.side, c.step, 0.0);
    EXPECT_GT(compareAll(sites, defaults()), 0);
    if (HasFatalFailure()) return;
    compareAll(sites, wide());
    if (HasFatalFailure()) return;
  }
}

TEST(CellBuilderReference, LatticesWithTinyJitter) {
  // Jitter below, at and above the filter's tolerance: near-ties that the
  // squared distances alone must not decide differently.
  for (double jitter : {1e-14, 1e-11, 1e-10, 3e-9, 1e-6}) {
    SCOPED_TRACE("jitter " + std::to_string(jitter));
    quorvel::seedRandom15(77);
    compareAll(lattice("cubic", 6, 0.1, jitter), defaults());
    if (HasFatalFailure()) return;
    compareAll(lattice("fcc", 3, 0.25, jitter), wide());
    if (HasFatalFailure()) return;
  }
}

TEST(CellBuilderReference, PointLimitAndFewCandidates) {
  quorvel::seedRandom15(3);
  const std::vector<Site> sites = lattice("cubic", 5, 0.2, 0.01);
  quorvel::CellBuildSettings few = defaults();
  few.maxPoints = 700;  // the triples stop part way
  compareAll(sites, few);
  // A handful of candidates: unbounded cells whose points the far limit drops.
  compareAll(sites, defaults(), 6);
  compareAll(sites, defaults(), 3);
  // More planes than the filter's passes fit in a byte.
  quorvel::seedRandom15(9);
  std::vector<Site> many(280);
  for (Site& s : many) {
    for (double& c : s) c = 2.0 * unit() - 1.0;
  }
  few.maxPoints = 4000;
  compareAll(many, few, 270);
}

namespace {

// The literal construction of site i's cell from the sites as they were
// before the move: candidates by a scan of the whole subdomain, the selection
// of the 51 nearest, the partners of a surface-layer site, and after them the
// sites `extra` (as the repair of one-sided faces adds them).
quorvel::BuiltCell literalCell(const VoronoiGrid& g, int i, const std::vector<int>& extra) {
  const Vertexx& before = g.oldvoroVertex[i];
  const double p[3] = {before.x, before.y, before.z};
  std::vector<NeighborCandidate> list;
  auto add = [&](int k) {
    const Vertexx& w = g.oldvoroVertex[k];
    NeighborCandidate c;
    c.index = k;
    c.distance = std::sqrt((w.x - p[0]) * (w.x - p[0]) + (w.y - p[1]) * (w.y - p[1]) +
                           (w.z - p[2]) * (w.z - p[2]));
    list.push_back(c);
  };
  for (int k = 0; k < g.vorosize; ++k) {
    if (g.oldvoroVertex[k].subdomain == before.subdomain) add(k);
  }
  if (before.surfaceVertex && before.surfaceLink != nullptr) {
    for (const Vertexx* partner :
         {before.surfaceLink->surfaceLink, before.surfaceLink->outerLink}) {
      if (partner == nullptr) continue;
      const int k = static_cast<int>(partner - g.voroVertex);
      bool present = false;
      for (const NeighborCandidate& c : list) present = present || c.index == k;
      if (!present) add(k);
    }
  }
  VoronoiGrid::selectKthSmallest(list.data(), 50, static_cast<int>(list.size()));
  VoronoiGrid::quicksortByKey(list.data(), 0, 50);
  std::vector<quorvel::CellCandidate> used;
  for (int k = 0; k <= 50 && used.size() < 49; ++k) {
    if (list[k].index != i)
      used.push_back(quorvel::cellCandidateOf(g.oldvoroVertex, list[k].index));
  }
  for (int k : extra) {
    bool present = false;
    for (const quorvel::CellCandidate& c : used) present = present || c.index == k;
    if (!present) used.push_back(quorvel::cellCandidateOf(g.oldvoroVertex, k));
  }
  quorvel::BuiltCell cell;
  quorvel::testing::literalCellBuild(quorvel::CellBuildSettings(), p, used.data(),
                                     static_cast<int>(used.size()), cell);
  return cell;
}

// What differs between site i of the generated grid and the literal cell
// `cell` (scratch: a copy of the sites before the move, whose slot i this
// overwrites); empty when nothing does. Also gives the number of faces the
// construction stores and the index in the grid of the first of them (-1
// when none is left).
std::string literalDifference(VoronoiGrid& g, Vertexx* scratch, int i,
                              const quorvel::BuiltCell& cell, int& stored, int& faceBase) {
  const Vertexx& before = g.oldvoroVertex[i];
  const double p[3] = {before.x, before.y, before.z};
  // Stored, ordered, measured and moved as the iteration does it.
  Vertexx& site = scratch[i];
  site.numnb = 0;
  for (int k = 0; k < quorvel::kMaxNeighbors; ++k) {
    site.nb[k] = nullptr;
    site.interfaces[k] = nullptr;
  }
  site.cellCorners.clear();
  std::vector<DualMesh> dual(cell.corners.size() + 1);
  std::vector<InterfaceWIN> faces(cell.faces.size() + 1);
  int dualsize = 0, facesize = 0;
  quorvel::storeBuiltCell(scratch, i, cell, dual.data(), dualsize, static_cast<int>(dual.size()),
                          faces.data(), facesize, static_cast<int>(faces.size()));
  stored = facesize;
  faceBase = -1;
  g.orderFaceCornersByAngle(scratch, i);
  double ctr[3];
  const double volume = g.computeVoroCellCtr(scratch, i, ctr);
  const bool moves = std::sqrt(ctr[0] * ctr[0] + ctr[1] * ctr[1] + ctr[2] * ctr[2]) < 1.11;
  quorvel::removeCornerlessFaces(site, quorvel::kMaxNeighbors);

  const Vertexx& got = g.voroVertex[i];
  if (bitsOf(got.volume) != bitsOf(volume)) return "volume";
  if (bitsOf(got.x) != bitsOf(moves ? ctr[0] : p[0]) ||
      bitsOf(got.y) != bitsOf(moves ? ctr[1] : p[1]) ||
      bitsOf(got.z) != bitsOf(moves ? ctr[2] : p[2])) {
    return "moved position";
  }
  if (got.numnb != site.numnb) return "neighbour count";
  for (int k = 0; k < site.numnb; ++k) {
    if (got.nb[k] - g.voroVertex != site.nb[k] - scratch) return "neighbour " + std::to_string(k);
    const InterfaceWIN& a = *got.interfaces[k];
    const InterfaceWIN& b = *site.interfaces[k];
    if (k == 0) faceBase = a.index - b.index;
    if (a.index != faceBase + b.index) return "face index " + std::to_string(k);
    if (a.count != b.count || bitsOf(a.area) != bitsOf(b.area)) return "face " + std::to_string(k);
    for (int c = 0; c < b.count; ++c) {
      if (bitsOf(a.corners[c]->x) != bitsOf(b.corners[c]->x) ||
          bitsOf(a.corners[c]->y) != bitsOf(b.corners[c]->y) ||
          bitsOf(a.corners[c]->z) != bitsOf(b.corners[c]->z) ||
          a.corners[c]->surfacePlane != b.corners[c]->surfacePlane) {
        return "corner " + std::to_string(c) + " of face " + std::to_string(k);
      }
    }
  }
  return "";
}

}  // namespace

TEST(CellBuilderReference, DefaultGridHasTheLiteralConstructionsRecords) {
  QTemporaryDir dir;  // the iteration writes its R files to the working directory
  ASSERT_TRUE(dir.isValid());
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  quorvel::setGridSeedClock([] { return 4711u; });
  quorvel::seedRandom15(1);
  VoronoiGrid grid(nullptr);
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    grid.generateSphericalGrid();
  }
  quorvel::setGridSeedClock(nullptr);
  QDir::setCurrent(previous);
  ASSERT_GT(grid.vorosize, 8000);

  std::vector<int> built;
  for (int i = 0; i < grid.vorosize; ++i) {
    if (!grid.voroVertex[i].surf2Vertex) built.push_back(i);
  }
  // The literal cells, then the repair of one-sided faces over them.
  std::vector<quorvel::BuiltCell> cells(built.size());
  quorvel::parallelFor(static_cast<int>(built.size()),
                       [&](int s) { cells[s] = literalCell(grid, built[s], {}); });
  std::vector<std::vector<int>> neighbours(built.size());
  for (std::size_t s = 0; s < built.size(); ++s) neighbours[s] = quorvel::neighboursNamed(cells[s]);
  const quorvel::OneSidedFaceRepair repair = quorvel::repairOneSidedFaces(
      built, neighbours, grid.vorosize, [&](int c, const std::vector<int>& extra) {
        cells[c] = literalCell(grid, built[c], extra);
        return quorvel::neighboursNamed(cells[c]);
      });
  EXPECT_GT(repair.rebuilt, 0);  // the default grid has cells that need it
  EXPECT_EQ(repair.after, 0);

  std::vector<Vertexx> scratch(grid.oldvoroVertex, grid.oldvoroVertex + grid.vorosize);
  std::vector<std::string> differences(built.size());
  std::vector<int> stored(built.size()), faceBase(built.size());
  quorvel::parallelFor(static_cast<int>(built.size()), [&](int s) {
    differences[s] =
        literalDifference(grid, scratch.data(), built[s], cells[s], stored[s], faceBase[s]);
  });
  // The faces are stored site by site in site order, and nothing else.
  int different = 0, faces = 0;
  for (std::size_t s = 0; s < built.size(); ++s) {
    if (differences[s].empty() && faceBase[s] != -1 && faceBase[s] != faces) {
      differences[s] = "first face at " + std::to_string(faceBase[s]);
    }
    faces += stored[s];
    if (differences[s].empty()) continue;
    if (++different <= 5) ADD_FAILURE() << "site " << built[s] << ": " << differences[s];
  }
  EXPECT_EQ(different, 0);
  EXPECT_EQ(grid.interfacesize, faces);
}
