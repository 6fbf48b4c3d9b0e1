// Diffusion tests and the partitioned cell routines: two-cell exchanges worked
// out by hand, the frozen outer cell, zero-area faces, the bounds of the
// cell count, the cubic lattice's snapshot columns and mass, the radial
// profile files byte by byte, and cells of a small lattice built per part.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "support/file_helpers.h"

using quorvel::allocateRecords;

namespace {

// Runs in a fresh working directory so the R vector files land there.
class DiffusionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = QDir::currentPath();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  }
  void TearDown() override { QDir::setCurrent(previous_); }

  QString file(const char* name) { return dir_.filePath(name); }

  QTemporaryDir dir_;
  QString previous_;
};

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// n isolated cells on the x axis (index = position), cell i at x = i / 1000.
Vertexx* isolatedCells(int n) {
  Vertexx* cells = allocateRecords<Vertexx>(n);
  for (int i = 0; i < n; ++i) {
    cells[i].index = i;
    cells[i].x = 0.001 * i + 0.01;
  }
  return cells;
}

// Links cells a and b through face f (one record used from both sides).
void link(Vertexx* cells, int a, int b, InterfaceWIN* f, double area) {
  f->area = area;
  cells[a].nb[cells[a].numnb] = &cells[b];
  cells[a].interfaces[cells[a].numnb++] = f;
  cells[b].nb[cells[b].numnb] = &cells[a];
  cells[b].interfaces[cells[b].numnb++] = f;
}

TEST_F(DiffusionTest, VoronoiTestExchangesBetweenTwoCells) {
  VoronoiGrid g(nullptr);
  const int n = 600;
  g.voroVertex = isolatedCells(n);
  g.vorosize = n;
  g.innervorosize = 10;
  Vertexx* c = g.voroVertex;
  // 566 and 567 one apart, face area 1.
  c[567].x = c[566].x + 1.0;
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(2);
  link(c, 566, 567, &faces[0], 1.0);
  g.measuringLine[0].site = 567;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.runVoronoiDiffusionTest(c, n);
  }
  // Step 0: 10 and 0 exchange 0.01 x 10; step 1: 0.01 x 9.8.
  EXPECT_NEAR(g.concseries[566][0], 9.9, 1e-12);
  EXPECT_NEAR(g.concseries[567][0], 0.1, 1e-12);
  EXPECT_NEAR(g.concseries[566][1], 9.802, 1e-12);
  EXPECT_NEAR(g.concseries[567][1], 0.198, 1e-12);
  EXPECT_NEAR(g.conchistory[566][0], 9.9, 1e-12);
  EXPECT_NEAR(g.conchistory[567][1], g.concseries[567][100], 1e-15);
  EXPECT_NEAR(g.conchistory[567][49], g.concseries[567][4900], 1e-15);
  EXPECT_NEAR(g.measuringSeries[0][1], 0.198, 1e-12);
  EXPECT_NEAR(g.concseries[567][4999] + g.concseries[566][4999], 10.0, 1e-9);
  const std::string text = out.str();
  EXPECT_EQ(text.find("Index of Voronoivertex closest to center=0\n"), 0u);
  EXPECT_NE(text.find("initindex=0\n"), std::string::npos);
  EXPECT_NE(text.find("initial concentration distribution:\n0 0 "), std::string::npos);
  EXPECT_NE(text.find("timestep: 0\n0 0 "), std::string::npos);
  EXPECT_NE(text.find(" 9.9 0.1 0 "), std::string::npos);
  EXPECT_EQ(countOf(text, "total mass=10\n\n"), 50);
  EXPECT_EQ(countOf(text, "timestep: "), 50);
  EXPECT_NE(text.find("timestep: 4900\n"), std::string::npos);
  EXPECT_NE(text.find("initindex=566\n"), std::string::npos);
  quorvel::releaseRecords(faces);
}

TEST_F(DiffusionTest, VoronoiTestFrozenOuterCellAndZeroAreaFaces) {
  VoronoiGrid g(nullptr);
  const int n = 580;
  g.voroVertex = isolatedCells(n);
  g.vorosize = n;
  g.innervorosize = 4;
  Vertexx* c = g.voroVertex;
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(2);
  c[566].surf2Vertex = true;  // the source lies outside: nothing moves
  link(c, 566, 567, &faces[0], 1.0);
  link(c, 100, 101, &faces[1], 0.0);  // listed by both cells
  c[300].x = 0;                       // nearer than any of the inner sites the kernel looks at
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.runVoronoiDiffusionTest(c, n);
  }
  EXPECT_EQ(g.concseries[566][4999], 4.0);
  EXPECT_EQ(g.concseries[567][4999], 0.0);
  EXPECT_EQ(countOf(out.str(), "area ...\n"), 2 * 5000);
  EXPECT_EQ(out.str().find("Index of Voronoivertex closest to center=300\n"
                           "error in centerindex calc!\ninitial concentration distribution:\n"),
            0u);
  quorvel::releaseRecords(faces);
}

// A generated grid leaves innervorosize 0: the source then holds the cell
// count, as in the reaction-diffusion. A count past the array is cut to it.
TEST_F(DiffusionTest, VoronoiTestSourceOnAGeneratedGridAndCountPastTheArray) {
  VoronoiGrid g(nullptr);
  g.voroVertex = isolatedCells(600);
  g.vorosize = 600;
  Vertexx* c = g.voroVertex;
  c[567].x = c[566].x + 1.0;
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(1);
  link(c, 566, 567, &faces[0], 1.0);
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.runVoronoiDiffusionTest(c, 700);
  }
  EXPECT_NEAR(g.concseries[566][0], 600 - 6.0, 1e-12);
  EXPECT_NEAR(g.concseries[567][0], 6.0, 1e-12);
  EXPECT_EQ(countOf(out.str(), "total mass=600\n\n"), 50);
  quorvel::releaseRecords(faces);
}

TEST_F(DiffusionTest, VoronoiTestRefusesCellCountsOutsideItsTables) {
  for (int n : {0, 566, 2001}) {
    VoronoiGrid g(nullptr);
    g.voroVertex = isolatedCells(n > 0 ? n : 1);
    g.vorosize = n;
    g.concseries[0][0] = 7.0;
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      g.runVoronoiDiffusionTest(g.voroVertex, n);
    }
    EXPECT_EQ(out.str(), "The Voronoi diffusion test needs between 567 and 2000 cells.\n") << n;
    EXPECT_EQ(g.concseries[0][0], 7.0);
    EXPECT_FALSE(QFile::exists(file("distancesH01_tp0s.R")));
  }
}

TEST_F(DiffusionTest, RadialProfilesWriteFivePairsWithoutLineEnd) {
  VoronoiGrid g(nullptr);
  Vertexx* s = allocateRecords<Vertexx>(4);
  s[1].x = 3;  // 3-4-5 from site 0
  s[1].y = 4;
  s[2].z = -2;
  s[3].x = 100;  // beyond innervorosize: not written
  g.innervorosize = 3;
  const int columns[5] = {0, 1, 2, 10, 20};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 5; ++k) g.conchistory[i][columns[k]] = (k + 1) * 0.5 + i;
  }
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.writeRadialProfiles(s, 4, 0);
  }
  EXPECT_EQ(out.str(), "initindex=0\n");
  const char* distanceFiles[5] = {"distancesH01_tp0s.R", "distancesH01_tp1s.R",
                                  "distancesH01_tp2s.R", "distancesH01_tp10s.R",
                                  "distancesH01_tp20s.R"};
  const char* concentrationFiles[5] = {"concentrationsH01_tp0s.R", "concentrationsH01_tp1s.R",
                                       "concentrationsH01_tp2s.R", "concentrationsH01_tp10s.R",
                                       "concentrationsH01_tp20s.R"};
  const char* concentrations[5] = {"0.5, 1.5, 2.5", "1, 2, 3", "1.5, 2.5, 3.5", "2, 3, 4",
                                   "2.5, 3.5, 4.5"};
  for (int k = 0; k < 5; ++k) {
    const QByteArray head = "distance" + QByteArray::number(k) + "<-c(";
    EXPECT_EQ(readFileBytes(file(distanceFiles[k])), head + "0, 5, 2)");
    EXPECT_EQ(readFileBytes(file(concentrationFiles[k])),
              "concentration" + QByteArray::number(k) + "<-c(" + concentrations[k] + ")");
  }
  quorvel::releaseRecords(s);
}

TEST_F(DiffusionTest, RadialProfilesRefuseMoreRowsThanSites) {
  VoronoiGrid g(nullptr);
  Vertexx* s = allocateRecords<Vertexx>(2);
  g.innervorosize = 3;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.writeRadialProfiles(s, 2, 0);
    g.writeRadialProfiles(s, 5, 0);  // more sites claimed than the array holds
  }
  EXPECT_EQ(countOf(out.str(), "The radial profiles need"), 2);
  EXPECT_NE(out.str().find("The radial profiles need"), std::string::npos);
  EXPECT_FALSE(QFile::exists(file("distancesH01_tp0s.R")));
  quorvel::releaseRecords(s);
}

TEST_F(DiffusionTest, CubicTestSnapshotsAfterEachThousandthStep) {
  VoronoiGrid g(nullptr);
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.runCubicDiffusionTest();
  }
  const std::string text = out.str();
  const double h = 1.0 / std::pow(100.0, 0.33);
  ASSERT_GT(g.vorosize, 250);
  // Every lattice point lies inside the unit ball, the neighbours one
  // spacing apart, and a site with six of them is inner.
  int inner = 0;
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& v = g.voroVertex[i];
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0);
    EXPECT_EQ(v.surfaceVertex, v.numnb < 6);
    inner += v.numnb == 6;
    for (int k = 0; k < v.numnb; ++k) {
      const Vertexx& w = *v.nb[k];
      EXPECT_NEAR(std::sqrt((w.x - v.x) * (w.x - v.x) + (w.y - v.y) * (w.y - v.y) +
                            (w.z - v.z) * (w.z - v.z)),
                  h, 1e-10);
    }
  }
  EXPECT_EQ(g.innervorosize, inner);
  EXPECT_NE(text.find("cubic vorosize=" + std::to_string(g.vorosize) + "\n"), std::string::npos);
  EXPECT_NE(text.find(" cubic innervorosize = " + std::to_string(inner) + "\n"), std::string::npos);
  EXPECT_NE(text.find("allocation successful!\n2allocation successful!\n"), std::string::npos);
  EXPECT_EQ(countOf(text, "timestep: "), 22);
  EXPECT_NE(text.find("timestep: 21000\n"), std::string::npos);
  // The exchange between inner sites keeps the mass.
  std::ostringstream mass;
  mass << "total mass=" << static_cast<double>(inner) << "\n\n";
  EXPECT_EQ(countOf(text, mass.str()), 22);
  // Column 0 holds the state after the first step.
  const Vertexx& source = g.voroVertex[250];
  ASSERT_FALSE(source.surfaceVertex);
  int innerNeighbours = 0;
  for (int k = 0; k < 6; ++k) innerNeighbours += !source.nb[k]->surfaceVertex;
  EXPECT_NEAR(g.conchistory[250][0], inner * (1.0 - 0.01 * h * innerNeighbours), 1e-9);
  // The profiles hold the inner sites, wherever they lie among the others.
  std::ostringstream distances, concentrations;
  distances << "distance4<-c(";
  concentrations << "concentration4<-c(";
  const char* separator = "";
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& v = g.voroVertex[i];
    if (v.surfaceVertex) continue;
    distances << separator
              << std::sqrt((v.x - source.x) * (v.x - source.x) +
                           (v.y - source.y) * (v.y - source.y) +
                           (v.z - source.z) * (v.z - source.z));
    concentrations << separator << g.conchistory[i][20];
    separator = ", ";
  }
  distances << ")";
  concentrations << ")";
  EXPECT_EQ(readFileBytes(file("distancesH01_tp20s.R")).toStdString(), distances.str());
  EXPECT_EQ(readFileBytes(file("concentrationsH01_tp20s.R")).toStdString(), concentrations.str());
}

TEST_F(DiffusionTest, CubicTestDropsLinksIntoTheReplacedSites) {
  VoronoiGrid g(nullptr);
  g.voroVertex = allocateRecords<Vertexx>(3);
  g.vorosize = 3;
  g.suvoVertex = allocateRecords<Vertexx*>(1);
  g.suvoVertex[0] = allocateRecords<Vertexx>(2);
  g.suvoVertex[0][0].surfaceLink = &g.voroVertex[1];
  g.suvoVertex[0][1].outerLink = &g.suvoVertex[0][0];  // a surface link stays
  g.tetragrid = allocateRecords<Tetra>(1);
  g.tetragrid[0].sites[0] = &g.voroVertex[0];
  g.tetrasize = 1;
  g.tetragridPresent = true;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.runCubicDiffusionTest();
  }
  EXPECT_EQ(g.suvoVertex[0][0].surfaceLink, nullptr);
  EXPECT_EQ(g.suvoVertex[0][1].outerLink, &g.suvoVertex[0][0]);
  EXPECT_EQ(g.tetrasize, 0);
  EXPECT_FALSE(g.tetragridPresent);
}

// A 3 x 3 x 3 lattice of spacing 0.2 around the origin, the centre first.
void latticeGrid(VoronoiGrid& g) {
  g.voroVertex = allocateRecords<Vertexx>(27);
  int n = 1;
  for (int z = -1; z <= 1; ++z) {
    for (int y = -1; y <= 1; ++y) {
      for (int x = -1; x <= 1; ++x) {
        Vertexx& v = (x == 0 && y == 0 && z == 0) ? g.voroVertex[0] : g.voroVertex[n++];
        v.x = 0.2 * x;
        v.y = 0.2 * y;
        v.z = 0.2 * z;
      }
    }
  }
  for (int i = 0; i < 27; ++i) g.voroVertex[i].index = i;
  g.vorosize = 27;
  g.innervorosize = 27;
  g.dualmesh = allocateRecords<DualMesh>(2000);
  g.interfaceArray = allocateRecords<InterfaceWIN>(2000);
}

TEST(PartitionedCells, RangeOfEachPart) {
  struct Case {
    int N, ID, start, end;
  } cases[] = {{95, 9, 85, 95}, {95, 0, 0, 9}, {27, 0, 0, 2}, {27, 9, 24, 27}};
  for (const Case& c : cases) {
    VoronoiGrid g(nullptr);
    g.innervorosize = c.N;
    ThreadArgs args{c.ID, 0, &g};
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      VoronoiGrid::voronoi_threadnolistknownneighbors(&args);
    }
    const std::string expected =
        "in voronoi_threadnolistknownneighbors ...\nNBMAX2=50\nID = " + std::to_string(c.ID) +
        "\nStarting voronoi_thread :" + std::to_string(c.ID) +
        "\nstart=" + std::to_string(c.start) + "\nende=" + std::to_string(c.end) + "\n";
    EXPECT_EQ(out.str(), expected);
  }
}

// The origin, its six axis neighbours 0.2 away and three sites too far to
// touch its cell: the origin's cell is the cube of half-width 0.1.
void axisGrid(VoronoiGrid& g) {
  const double at[10][3] = {{0, 0, 0},      {0.2, 0, 0},    {-0.2, 0, 0}, {0, 0.2, 0},
                            {0, -0.2, 0},   {0, 0, 0.2},    {0, 0, -0.2}, {0.9, 0.9, 0},
                            {-0.9, 0, 0.9}, {0, -0.9, -0.9}};
  g.voroVertex = allocateRecords<Vertexx>(10);
  for (int i = 0; i < 10; ++i) {
    g.voroVertex[i].index = i;
    g.voroVertex[i].x = at[i][0];
    g.voroVertex[i].y = at[i][1];
    g.voroVertex[i].z = at[i][2];
  }
  g.vorosize = 10;
  g.innervorosize = 10;
  g.dualmesh = allocateRecords<DualMesh>(2000);
  g.interfaceArray = allocateRecords<InterfaceWIN>(2000);
}

TEST(PartitionedCells, CentreGetsACube) {
  VoronoiGrid g(nullptr);
  axisGrid(g);
  ThreadArgs args{0, 0, &g};
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    VoronoiGrid::voronoi_threadnolist(&args);
  }
  EXPECT_EQ(out.str().find("in voronoi_threadnolist ...\nNBMAX2=50\nID = 0\n"), 0u);
  EXPECT_NE(out.str().find("start=0\nende=1\n110*vorosize = 1100\ndualsizex = 0\n"),
            std::string::npos);
  const Vertexx& c = g.voroVertex[0];
  ASSERT_EQ(c.numnb, 6);
  for (int k = 0; k < 6; ++k) {
    const Vertexx& w = *c.nb[k];
    EXPECT_NEAR(std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z), 0.2, 1e-12);
    ASSERT_NE(c.interfaces[k], nullptr);
    ASSERT_EQ(c.interfaces[k]->count, 4);
    std::set<std::tuple<double, double, double>> distinct;
    for (int j = 0; j < 4; ++j) {
      const DualMesh* d = c.interfaces[k]->corners[j];
      EXPECT_NEAR(std::fabs(d->x), 0.1, 1e-12);
      EXPECT_NEAR(std::fabs(d->y), 0.1, 1e-12);
      EXPECT_NEAR(std::fabs(d->z), 0.1, 1e-12);
      distinct.insert(std::make_tuple(d->x, d->y, d->z));
    }
    EXPECT_EQ(distinct.size(), 4u);
  }
  EXPECT_EQ(g.voroVertex[1].numnb, 0);  // outside the part
}

TEST(PartitionedCells, KnownNeighboursKeepTheirListAndAdvanceTheCounters) {
  VoronoiGrid g(nullptr);
  latticeGrid(g);
  Vertexx& c = g.voroVertex[0];
  // The six face neighbours and one diagonal site that shares no face.
  int k = 0;
  for (double wanted : {0.2, 0.6}) {
    for (int i = 1; i < 27; ++i) {
      const Vertexx& w = g.voroVertex[i];
      const double sum = std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z);
      if (std::fabs(sum - wanted) < 1e-12) c.nb[k++] = &g.voroVertex[i];
    }
  }
  ASSERT_EQ(k, 14);
  // The corner site moves out so that its plane misses the cube.
  c.nb[6]->x *= 2;
  c.nb[6]->y *= 2;
  c.nb[6]->z *= 2;
  c.numnb = 7;  // six faces and the first corner site
  Vertexx* before[7];
  for (int j = 0; j < 7; ++j) before[j] = c.nb[j];
  ThreadArgs args{0, 0, &g};
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    VoronoiGrid::voronoi_threadnolistknownneighbors(&args);
  }
  ASSERT_EQ(c.numnb, 7);
  int empty = 0;
  for (int j = 0; j < 7; ++j) {
    EXPECT_EQ(c.nb[j], before[j]);
    ASSERT_NE(c.interfaces[j], nullptr);
    const bool diagonal = j == 6;
    EXPECT_EQ(c.interfaces[j]->count, diagonal ? 0 : 4);
    empty += c.interfaces[j]->count == 0;
  }
  EXPECT_EQ(empty, 1);
  // Site 1, also in the range, knows no neighbours and adds nothing.
  EXPECT_EQ(g.dualsize, 24);
  EXPECT_EQ(g.interfacesize, 7);
}

// A part whose cells do not fit, or that starts past the arrays, is refused
// and leaves the counts naming the records that exist.
TEST(PartitionedCells, PartsPastTheArraysAreReported) {
  {
    VoronoiGrid g(nullptr);
    latticeGrid(g);
    ThreadArgs args{5, 0, &g};  // starts at 11 x 5 x 27 = 1485, cells need more
    quorvel::releaseRecords(g.dualmesh);
    g.dualmesh = allocateRecords<DualMesh>(1490);
    g.voroVertex[13].numnb = 3;
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      VoronoiGrid::voronoi_threadnolist(&args);
    }
    EXPECT_NE(out.str().find("The cells need more faces or corners than the grid holds."),
              std::string::npos);
    EXPECT_EQ(g.voroVertex[13].numnb, 3);  // the first site of the part is left as it was
  }
  struct Case {
    int ID;
    int dualRecords;
    const char* message;
  } cases[] = {
      {5, 1360, "The cells need more faces or corners than the grid holds."},   // from 1350
      {9, 2000, "The dual points of part 9 start past the dual-point array."},  // from 2430
  };
  for (const Case& c : cases) {
    VoronoiGrid g(nullptr);
    latticeGrid(g);
    quorvel::releaseRecords(g.dualmesh);
    g.dualmesh = allocateRecords<DualMesh>(c.dualRecords);
    g.dualsize = 8;
    g.interfacesize = 2;
    // Every site of either part knows all the others.
    for (int i = 13; i < 27; ++i) {
      Vertexx& v = g.voroVertex[i];
      for (int k = 0; k < 27; ++k) {
        if (k != i) v.nb[v.numnb++] = &g.voroVertex[k];
      }
    }
    ThreadArgs args{c.ID, 0, &g};
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      VoronoiGrid::voronoi_threadnolistknownneighbors(&args);
    }
    EXPECT_NE(out.str().find(c.message), std::string::npos) << c.ID;
    EXPECT_EQ(g.dualsize, 8) << c.ID;
    EXPECT_EQ(g.interfacesize, 2) << c.ID;
  }
}

TEST(PartitionedCells, ContainmentViolationNamesTheSite) {
  VoronoiGrid g(nullptr);
  latticeGrid(g);
  for (int i = 0; i < 27; ++i) g.voroVertex[i].x += 1.2;
  ThreadArgs args{0, 0, &g};
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    VoronoiGrid::voronoi_threadnolist(&args);
  }
  EXPECT_NE(out.str().find("containment violation !! @ vi=0  r=1.2\n"), std::string::npos);
  EXPECT_NE(out.str().find("containment violation !! @ vi=1  r="), std::string::npos);
}

TEST(PartitionedCells, SurfaceVariantCountsLinePoints) {
  VoronoiGrid g(nullptr);
  g.voroVertex = allocateRecords<Vertexx>(6);
  const double at[6][2] = {{0.5, 0.5}, {0, 0}, {0.2, 0}, {-0.2, 0}, {0, 0.2}, {0, -0.2}};
  for (int i = 0; i < 6; ++i) {
    g.voroVertex[i].index = i;
    g.voroVertex[i].x = at[i][0];
    g.voroVertex[i].y = at[i][1];
    g.voroVertex[i].surfaceVertex = i > 0;
  }
  g.vorosize = 6;
  g.innervorosize = 1;
  ThreadArgs args{3, 0, &g};
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    VoronoiGrid::surfacevoronoi_threadnolist(&args);
  }
  const std::string text = out.str();
  EXPECT_EQ(text.find("in surfacevoronoi_threadnolist ...\nNBMAX2=20\nID = 3\n"), 0u);
  // The origin's four bisectors cross in four vertical lines, all kept.
  EXPECT_NE(text.find("vi = 1\n elements in UNshrunk SURFACE intersectionarray=4\n"
                      "elements in SURFACE intersectionarray = 4\n"),
            std::string::npos);
  EXPECT_EQ(countOf(text, "vi = "), 5);
  EXPECT_EQ(g.voroVertex[1].nb[0], &g.voroVertex[1]);
  EXPECT_EQ(g.voroVertex[1].nb[5], nullptr);
  EXPECT_EQ(g.voroVertex[0].nb[0], nullptr);  // the inner site is not processed
}

}  // namespace
