// The spherical volume grid: a small generation checked for its structure
// (mutual neighbourhoods, equal faces from both sides, cell volumes against
// the polyhedra that qhull computes), its output lines, its R files, the
// main-window effects, the draws before the seeding, repeatability, and a
// failed generation that keeps the previous grid.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "support/qhull_tools.h"

using quorvel::GridAction;
using quorvel::testing::Point3;

namespace {

// Keeps the host calls in the order they arrive, so a test can compare the whole sequence and not
// just whether a call came. Tetragrid notices are dropped, and no test here can observe them.
struct RecordingHost : quorvel::GridHost {
  std::vector<GridAction> enabled;
  std::vector<bool> gridPresent;
  void enableGridAction(GridAction action) override { enabled.push_back(action); }
  void setGridPresent(bool present) override { gridPresent.push_back(present); }
  void setTetragridPresent(bool) override {}
};

// A file that can't be opened gives an empty string instead of an error, so callers compare
// against text that is not empty or expect a difference somewhere.
std::string readFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes one character after each match's start, so overlapping matches count too:
// "aa" occurs twice in "aaa".
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs generations in a temporary working directory with a pinned seed and
// clock.
class SphericalGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    // The lambda reads clock_ at each call, not once here, and holds a pointer to this fixture.
    // TearDown therefore has to unset it before the fixture dies.
    quorvel::setGridSeedClock([this] { return clock_; });
    quorvel::seedRandom15(1);
  }
  void TearDown() override {
    quorvel::setGridSeedClock(nullptr);
    quorvel::setRandom15Source(nullptr);
    quorvel::seedRandom15(1);
    // Leaves the temporary directory before dir_ is destroyed, because its destructor deletes the
    // directory and the process must not still be working inside it.
    QDir::setCurrent(previous_);
  }
  // The stream is declared before the capture, so it outlives the capture that writes to it. The
  // returned log covers exactly one generation.
  std::string generate(VoronoiGrid& grid) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    grid.generateSphericalGrid();
    return log.str();
  }
  QString path(const char* name) const { return dir_.filePath(name); }

  unsigned clock_ = 12345;
  QTemporaryDir dir_;
  QString previous_;
};

constexpr int kSmall = 60;  // elements in the cube: a few hundred sites

// Looks w up by address in v's neighbour list; nb and interfaces run in parallel, so the same slot
// holds the face. The result -1 means v does not list w, which callers detect with a test for
// below zero.
double faceArea(const Vertexx& v, const Vertexx* w) {
  for (int k = 0; k < v.numnb; ++k) {
    if (v.nb[k] == w) return v.interfaces[k]->area;
  }
  return -1;
}

// Volume of the polyhedron that the tangent planes of surface s bound.
double tangentPolyhedronVolume(const VoronoiGrid& grid, int s) {
  std::vector<Point3> normals;
  std::vector<double> offsets;
  const double* c = grid.surfCenter + 3 * s;
  for (int k = 0; k < grid.suvosizepart[s]; ++k) {
    const Vertexx& e = grid.suvoVertex[s][k];
    // The plane through e is perpendicular to the line from the surface's centre to e. No vertex
    // may coincide with the centre, as len would be zero.
    const double d[3] = {e.x - c[0], e.y - c[1], e.z - c[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    normals.push_back({d[0] / len, d[1] / len, d[2] / len});
    // The offset is the unit normal times e itself, not times d, so it counts from the origin even
    // for a shifted centre. With the centre at (0,0,1) and e at (0,0,2), d is (0,0,1) and the
    // offset 2, which is the plane z = 2.
    offsets.push_back((d[0] * e.x + d[1] * e.y + d[2] * e.z) / len);
  }
  return quorvel::testing::qhullHalfspaceVolume(normals, offsets);
}

}  // namespace

// Candidates of w's cell that lie nearer to w than site i does (positions
// at construction time, kept in oldvoroVertex).
int nearerCandidates(const VoronoiGrid& grid, int w, int i) {
  // Both arrays use the same index for the same site. Distances must come from the old array
  // because the sites in voroVertex may have moved since the cells were built.
  const Vertexx* old = grid.oldvoroVertex;
  const Vertexx& cw = old[w];
  auto dist = [&](const Vertexx& a) {
    return std::sqrt((a.x - cw.x) * (a.x - cw.x) + (a.y - cw.y) * (a.y - cw.y) +
                     (a.z - cw.z) * (a.z - cw.z));
  };
  const double di = dist(old[i]);
  int nearer = 0;
  for (int k = 0; k < grid.vorosize; ++k) {
    if (k == w || k == i) continue;
    const Vertexx& v = grid.voroVertex[k];
    // The links hold addresses in the current voroVertex array, so the partner test compares &v
    // and not the old copy. A partner is a candidate even when it belongs to another subdomain.
    const bool partner = cw.surfaceLink != nullptr &&
                         (&v == cw.surfaceLink->surfaceLink || &v == cw.surfaceLink->outerLink);
    // The comparison is strict: a site exactly as far away as i does not count as nearer.
    if ((old[k].subdomain == cw.subdomain || partner) && dist(old[k]) < di) ++nearer;
  }
  return nearer;
}

TEST_F(SphericalGridTest, SmallGridIsAMutualTilingOfItsPolyhedra) {
  RecordingHost host;
  VoronoiGrid grid(&host);
  grid.NumberOfElementsInCube = kSmall;
  const std::string log = generate(grid);
  ASSERT_NE(log.find("final done!\n"), std::string::npos) << log.substr(log.size() - 2000);
  EXPECT_EQ(log.find("isacounter BIG."), std::string::npos);
  ASSERT_EQ(grid.NumberOfSurfaces, 2);
  EXPECT_EQ(host.enabled,
            (std::vector<GridAction>{GridAction::SaveGrid, GridAction::ComputeTetraGrid}));
  EXPECT_EQ(host.gridPresent, std::vector<bool>{true});

  int surf2 = 0, faces = 0, unequal = 0;
  for (int i = 0; i < grid.vorosize; ++i) {
    const Vertexx& v = grid.voroVertex[i];
    // Later checks pass w->index on as an array position, so the index has to match the slot
    // before anything else is trusted.
    ASSERT_EQ(v.index, i);
    if (v.surf2Vertex) {
      ++surf2;
      EXPECT_EQ(v.subdomain, 2);
      continue;
    }
    SCOPED_TRACE("site " + std::to_string(i));
    ASSERT_GT(v.numnb, 0);
    for (int k = 0; k < v.numnb; ++k) {
      const Vertexx* w = v.nb[k];
      ASSERT_NE(w, nullptr);
      ASSERT_NE(v.interfaces[k], nullptr);
      EXPECT_NE(w, &v);  // no cell neighbours itself
      EXPECT_TRUE(std::isfinite(v.interfaces[k]->area));
      // Sites marked surf2Vertex have no cell of their own, so there is no face on their side to
      // compare with.
      if (w->surf2Vertex) continue;
      // Faces are counted per direction: one that both cells list adds two here, and an area
      // mismatch is likewise counted from both sides.
      ++faces;
      const double back = faceArea(*w, &v);
      if (back < 0) {
        // Only a site beyond the neighbour's 49 candidates goes unseen.
        EXPECT_GE(nearerCandidates(grid, w->index, i), 49) << "neighbour " << w->index;
        // This face has no counterpart in w's list, so the loop over w's neighbours can't meet it
        // again and it counts once.
        ++unequal;
      } else if (std::fabs(back - v.interfaces[k]->area) > 1e-9 * (1 + back)) {
        ++unequal;
      }
    }
  }
  EXPECT_EQ(surf2, grid.suvosizepart[1]);
  // Cells whose 49 nearest candidates miss a neighbour leave a few faces
  // seen from one side or cut differently.
  EXPECT_LT(unequal, faces / 50);

  // Subdomain 0 (inner partners included) fills the polyhedron of the inner
  // surface's tangent planes; subdomains 0 and 1 together the outer one's,
  // up to the unclosed cells of the shell.
  if (quorvel::testing::qhullToolsPresent()) {
    double v0 = 0, v1 = 0;
    for (int i = 0; i < grid.vorosize; ++i) {
      const Vertexx& v = grid.voroVertex[i];
      if (v.surf2Vertex) continue;
      (v.subdomain == 0 ? v0 : v1) += v.volume;
    }
    const double inner = tangentPolyhedronVolume(grid, 0);
    const double outer = tangentPolyhedronVolume(grid, 1);
    EXPECT_NEAR(v0, inner, 1e-9 * inner);
    EXPECT_NEAR(v0 + v1, outer, 1e-5 * outer);
    std::ostringstream total;
    // The default stream format prints six significant digits, so the sum formed here has to agree
    // with the logged one only to that precision.
    total << "TotalVolume=" << v0 + v1 << "\n";
    EXPECT_NE(log.find(total.str()), std::string::npos);
  }
}

// At the default settings some sites rank beyond the 49 nearest candidates
// of a cell they bound; the repair after the pass rebuilds those cells, so
// every face is seen from both sides and the subdomains fill their polyhedra.
TEST_F(SphericalGridTest, DefaultGridIsAMutualTilingOfItsPolyhedra) {
  VoronoiGrid grid(nullptr);
  const std::string log = generate(grid);
  ASSERT_NE(log.find("final done!\n"), std::string::npos);
  const std::string key = "one-sided faces: ";
  const std::size_t at = log.find(key);
  ASSERT_NE(at, std::string::npos);
  // Cuts out the rest of the line after the key. With the 17-character key at 100 and the newline
  // at 140, it takes 23 characters from 117. Reading an int then stops at the blank after the
  // number.
  std::istringstream line(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
  int before = -1;
  line >> before;
  // Guards the test itself: if no face were one-sided beforehand, the zero afterwards would say
  // nothing about the repair.
  EXPECT_GT(before, 0) << "the default grid no longer needs the repair";
  EXPECT_NE(log.find(" before the repair, 0 after (", at), std::string::npos);

  int faces = 0, oneSided = 0, unequal = 0;
  double v0 = 0, v1 = 0;
  for (int i = 0; i < grid.vorosize; ++i) {
    const Vertexx& v = grid.voroVertex[i];
    if (v.surf2Vertex) continue;
    (v.subdomain == 0 ? v0 : v1) += v.volume;
    for (int k = 0; k < v.numnb; ++k) {
      const Vertexx* w = v.nb[k];
      if (w->surf2Vertex) continue;
      ++faces;
      const double back = faceArea(*w, &v);
      if (back < 0) {
        ++oneSided;
      } else if (std::fabs(back - v.interfaces[k]->area) > 1e-9 * (1 + back)) {
        ++unequal;
      }
    }
  }
  // A floor on the number of faces examined, so that the zero counts below can't pass merely
  // because few cells had neighbours.
  EXPECT_GT(faces, 50000);
  EXPECT_EQ(oneSided, 0);
  EXPECT_EQ(unequal, 0);
  if (quorvel::testing::qhullToolsPresent()) {
    const double inner = tangentPolyhedronVolume(grid, 0);
    const double outer = tangentPolyhedronVolume(grid, 1);
    EXPECT_NEAR(v0, inner, 1e-9 * inner);
    // The shell's expected volume is a difference of two hull volumes, so its tolerance scales
    // with the larger one, whose rounding dominates.
    EXPECT_NEAR(v1, outer - inner, 1e-9 * outer);
  }
}

TEST_F(SphericalGridTest, OneSurfaceGridFillsItsPolyhedron) {
  VoronoiGrid grid(nullptr);
  grid.NumberOfElementsInCube = kSmall;
  grid.twoSurfaces = false;
  const std::string log = generate(grid);
  ASSERT_EQ(grid.NumberOfSurfaces, 1);
  EXPECT_EQ(log.find("suvosizepart[1]="), std::string::npos);
  EXPECT_EQ(countOf(log, "DomainSize["), 1);
  double volume = 0;
  for (int i = 0; i < grid.vorosize; ++i) {
    const Vertexx& v = grid.voroVertex[i];
    // Sites without cells carry the number of surfaces as their subdomain: 1 here, 2 in the grids
    // with two surfaces. That keeps them out of every real subdomain.
    EXPECT_EQ(v.subdomain, v.surf2Vertex ? 1 : 0);
    if (!v.surf2Vertex) volume += v.volume;
  }
  if (quorvel::testing::qhullToolsPresent()) {
    const double hull = tangentPolyhedronVolume(grid, 0);
    EXPECT_NEAR(volume, hull, 1e-9 * hull);
  }
  EXPECT_NE(log.find("Subdomain #0 :volume="), std::string::npos);
  EXPECT_NE(log.find("ratio curr. domain / totalvolume =1\n"), std::string::npos);
}

TEST_F(SphericalGridTest, OutputLinesOfAGeneration) {
  VoronoiGrid grid(nullptr);
  grid.NumberOfElementsInCube = kSmall;
  const std::string log = generate(grid);
  std::ostringstream spacing;
  spacing << "InitialGridSpacing=" << 1.2 / std::pow(60.0, 0.3333333333333333) << "\n";
  // Comparing the position with 0 anchors the text to the very start of the log. It stops before
  // the value of sizeof(Vertexx), which depends on the platform.
  EXPECT_EQ(log.find("generate inital grid ...\nNumberOfElementsInCube=60\n" + spacing.str() +
                     "Setting initial cubic grid vertices: 60\nsizeof(Vertexx)="),
            0u);
  // The lattice is sized with the surface count the grid had before.
  EXPECT_NE(log.find("allocation of 6120 voroVertex elements successful!\n2allocation "
                     "successful!\nNumberOfRefinementSteps=0\nspacing = "),
            std::string::npos);
  const std::string ordered[] = {
      "Structured initial spherical mesh generation number of vertices=",
      "NumberOfSurfaces=2\n",
      "NNumberOfElementsInCube=60\n",
      "GenerateSurface called for SurfaceNumber = 0\n",
      "GenerateSurface called for SurfaceNumber = 1\n",
      " -------------> IN surfinnerVoro() ...\n",
      "after surfinnervoro\nafter initial calling.\nNumberOfSurfaces ... =2\nDomainSize[0]=",
      "DomainSize[1]=",
      "++++++++VOROSIZE=",
      "++++++++++++++++++++++99999+++++++\n------- volume iteration=0\n vorosize this iteration = ",
      "suvosizepart[0]=",
      "suvosizepart[1]=",
      "0vorosize=",
      "finished removal, numberofdeletedvertices=",
      "1vorosize=",
      "BEFORE removal:\n",
      "AFTER removal:\n",
      "2vorosize=",
      "-----> addSubSurfaceVolumeElements :\n",
      "added subsurfacevolumeelements\nafter addSubSurfaceVolumeElements:\n",
      "3vorosize=",
      "vorosize=",
      "Finished dualmesh computation!\nbefore dualsize = ",
      "-----------------iteration before computeVoroCellCtr : 0\ncentroids have moved on average: ",
      "dualsize=",
      "Numberofelements in grid (excluding surf2Vertex) : ",
      "final done!\nComputing Volume ...\n=================================\nTotalVolume=",
      "Subdomain #0 :volume=",
      "ratio curr. domain / totalvolume =",
      "Subdomain #1 :volume=",
  };
  std::size_t at = 0;
  for (const std::string& line : ordered) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    // Continuing after the match enforces the order and stops one fragment from matching inside
    // the previous one: the plain "vorosize=" can't be satisfied by the tail of "3vorosize=".
    // Other text may stand between fragments.
    at = found + line.size();
  }
  EXPECT_EQ(log.substr(log.size() - 34), "=================================\n");
  int withCells = 0;
  for (int i = 0; i < grid.vorosize; ++i) withCells += grid.voroVertex[i].surf2Vertex ? 0 : 1;
  EXPECT_NE(log.find("Numberofelements in grid (excluding surf2Vertex) : " +
                     std::to_string(withCells) + "\n"),
            std::string::npos);
  EXPECT_NE(log.find("dualsize=" + std::to_string(grid.dualsize) + "\n"), std::string::npos);
}

TEST_F(SphericalGridTest, RFilesHoldOnePassOfMovement) {
  VoronoiGrid grid(nullptr);
  grid.NumberOfElementsInCube = kSmall;
  const std::string log = generate(grid);
  const std::string key = "centroids have moved on average: ";
  // Takes the last report in the log, the one whose value the R files must hold.
  const std::size_t at = log.rfind(key);
  ASSERT_NE(at, std::string::npos);
  const std::string value = log.substr(at + key.size(), log.find('\n', at) - at - key.size());
  EXPECT_GT(std::stod(value), 0);
  // Compares text, not numbers, so the file has to print the value with the same formatting as the
  // log.
  EXPECT_EQ(readFile(path("spmovedm.R")), "spmoved <-c(" + value + ")\n");
  EXPECT_EQ(readFile(path("spmoveds.R")), "step <-c(0)\n");
  EXPECT_EQ(readFile(path("spmoved153.R")), "spmoved153 <-c()\n");
}

TEST_F(SphericalGridTest, DrawsBeforeTheSeedingAndRepeatability) {
  // Lattice points, rejected ones included, then the surface vertices.
  const double a = 0.7 * 1.2 / std::pow(60.0, 0.3333333333333333);
  long long points = 0;
  // The bounds and the repeated addition matter: z runs downward, only x includes its upper end,
  // and accumulated rounding could decide whether a point at the edge counts.
  for (double z = 1.05; z > -1.05; z -= a) {
    for (double y = -1.05; y < 1.05; y += a) {
      for (double x = -1.05; x <= 1.05; x += a) ++points;
    }
  }
  long long draws = 0;
  long long drawsAtSeed = -1;
  // A repeatable source that counts its calls. The remainder keeps values within 0 to 32767; the
  // first is 48271 - 32768 = 15503.
  quorvel::setRandom15Source([&] {
    ++draws;
    return static_cast<int>((draws * 48271) % 32768);
  });
  quorvel::setGridSeedClock([&] {
    // Reading the clock marks the moment of seeding. If it were never read, drawsAtSeed would stay
    // -1 and fail the comparison below.
    drawsAtSeed = draws;
    return 99u;
  });
  VoronoiGrid grid(nullptr);
  grid.NumberOfElementsInCube = kSmall;
  generate(grid);
  quorvel::setRandom15Source(nullptr);
  ASSERT_EQ(grid.NumberOfSurfaces, 2);
  EXPECT_EQ(drawsAtSeed, 3 * points + 3LL * (grid.suvosizepart[0] + grid.suvosizepart[1]));
  // No draw reaches the source after the clock has been read, so a clock value can't influence the
  // generation that reads it.
  EXPECT_EQ(draws, drawsAtSeed);

  // The same seed and clock give the same files; the clock decides the
  // second generation.
  auto run = [&](unsigned clock) {
    // Captures the value by copy, since the installed function stays in place after run returns
    // and its parameter is gone.
    quorvel::setGridSeedClock([clock] { return clock; });
    quorvel::seedRandom15(5);
    VoronoiGrid g(nullptr);
    g.NumberOfElementsInCube = kSmall;
    generate(g);
    // Read before the second generation, which writes the same file name again.
    const std::string first = readFile(path("spmovedm.R"));
    generate(g);
    return std::make_pair(first, readFile(path("spmovedm.R")));
  };
  const auto one = run(1000);
  const auto again = run(1000);
  const auto other = run(2000);
  EXPECT_EQ(one, again);
  // The first generation uses only draws made from seed 5, so changing the clock must leave it
  // alone. The next line expects the change to show in the second.
  EXPECT_EQ(one.first, other.first);
  EXPECT_NE(one.second, other.second);
}

TEST_F(SphericalGridTest, FailedGenerationKeepsThePreviousGrid) {
  RecordingHost host;
  VoronoiGrid grid(&host);
  grid.NumberOfElementsInCube = kSmall;
  generate(grid);
  // The addresses are kept as well as the sizes, so a grid rebuilt with equal counts but in new
  // arrays would still be noticed.
  const Vertexx* sites = grid.voroVertex;
  const int vorosize = grid.vorosize;
  const int dualsize = grid.dualsize;
  const double spacing = grid.InitialGridSpacing;
  const Vertexx* surface = grid.suvoVertex[0];
  // Drops the successful run's entries, so anything found later comes from a failed generation.
  host.enabled.clear();

  struct Case {
    int elements;
    double adjustment;
    std::size_t limit;
    const char* message;
  } cases[] = {
      {0, 1.2, 0, "NumberOfElementsInCube must lie between 1 and "},
      {-5, 1.2, 0, "NumberOfElementsInCube must lie between 1 and "},
      {kSmall, -1.0, 0, "GenerateSurface: radius, grid spacing and SurfaceAdjustment must be"},
      {kSmall, 1.2, 1, "Not enough memory for the grid."},
  };
  // All cases run on one grid in turn, so each failure must also leave it fit for the next
  // attempt. Both inputs are set anew each time, as the bad values otherwise stay in the grid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    grid.NumberOfElementsInCube = c.elements;
    grid.SurfaceAdjustment = c.adjustment;
    // The limit lies just above what the existing grid occupies, so that grid still fits while new
    // arrays do not.
    if (c.limit != 0) quorvel::setRecordAllocationLimit(quorvel::recordMemoryInUse() + 1);
    const std::string log = generate(grid);
    // The limit is lifted before the checks, so it can't affect later cases or tests.
    quorvel::setRecordAllocationLimit(0);
    EXPECT_NE(log.find(std::string(c.message)), std::string::npos) << log.substr(0, 400);
    EXPECT_EQ(countOf(log, "the previous grid is kept."), 1);
    EXPECT_EQ(log.find("final done!"), std::string::npos);
    EXPECT_EQ(grid.voroVertex, sites);
    EXPECT_EQ(grid.vorosize, vorosize);
    EXPECT_EQ(grid.dualsize, dualsize);
    EXPECT_EQ(grid.InitialGridSpacing, spacing);
    EXPECT_EQ(grid.suvoVertex[0], surface);
    EXPECT_TRUE(host.enabled.empty());
  }
}

TEST_F(SphericalGridTest, SecondGenerationReleasesTheFirst) {
  VoronoiGrid grid(nullptr);
  grid.NumberOfElementsInCube = kSmall;
  generate(grid);
  const std::size_t after1 = quorvel::recordMemoryInUse();
  generate(grid);
  const std::size_t after2 = quorvel::recordMemoryInUse();
  // The second grid has two surfaces from the start, hence a little more
  // lattice capacity; nothing of the first stays behind.
  EXPECT_LT(after2, after1 + after1 / 10);
  EXPECT_GT(after2, after1 - after1 / 10);
}

TEST_F(SphericalGridTest, ComputeVolumeSkipsSitesWithoutCells) {
  VoronoiGrid grid(nullptr);
  grid.NumberOfSurfaces = 2;
  grid.voroVertex = quorvel::allocateRecords<Vertexx>(4);
  grid.vorosize = 4;
  // Distinct values make a wrong sum recognisable: the three sites with cells add up to 7, and
  // counting the fourth would give 107.
  const double volumes[4] = {1.0, 2.0, 4.0, 100.0};
  const short subdomains[4] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    grid.voroVertex[i].volume = volumes[i];
    grid.voroVertex[i].subdomain = subdomains[i];
  }
  grid.voroVertex[3].surf2Vertex = true;
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    grid.computeVolume();
  }
  // Subdomain 0 holds 1 of 7 and subdomain 1 holds 2 + 4 = 6 of 7, printed with six digits as
  // 0.142857 and 0.857143. Subdomain 2 gets no lines although a site carries that number.
  EXPECT_EQ(log.str(),
            "Computing Volume ...\n=================================\nTotalVolume=7\nSubdomain #0 "
            ":volume=1\nratio curr. domain / totalvolume =0.142857\nSubdomain #1 :volume=6\nratio "
            "curr. domain / totalvolume =0.857143\n=================================\n");
}
