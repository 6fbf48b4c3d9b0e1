// Loading simulator results: the reader over hand-laid big-endian doubles,
// then the whole load on a small saved grid with its output lines.
#include "grid/simulation/simulation_results.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "support/file_helpers.h"

namespace {

// A step is its time, then pairs of element and value, until this number stands where an element
// is due. Other negative elements do not end the step: the cases below feed -3 and the reader goes
// on to the next pair.
constexpr double kEnd = -1.0;  // ends a time step

// Takes the bits of each double as an integer and emits them by shifting, highest byte first, so
// the result does not depend on the byte order of the host. 1.0 becomes 3F F0 followed by six zero
// bytes.
QByteArray beDoubles(const std::vector<double>& values) {
  QByteArray out;
  for (double v : values) {
    std::uint64_t b;
    // Copying the bytes is the defined way to see the bits of a double; reading it through an
    // integer pointer would break the aliasing rules.
    std::memcpy(&b, &v, 8);
    for (int k = 7; k >= 0; --k) out.push_back(static_cast<char>((b >> (8 * k)) & 0xff));
  }
  return out;
}

// Owns its rows and frees them on destruction. Pass it by reference, as readBytes does: a copy
// would share the pointer and both would release it.
struct Table {
  // Within the initialisers the name rows means the parameter, which is the count, and not the
  // member pointer being set.
  explicit Table(int rows) : rows(quorvel::allocateConcentrationRows(rows)), n(rows) {}
  ~Table() { quorvel::releaseRows(rows); }
  double** rows;
  int n;
};

// Runs the reader over bytes held in memory. The buffer has to be open before anything is read,
// and it lives only for this call. The log may be null, which the table of cases uses to read
// without output.
quorvel::ConcentrationRead readBytes(const QByteArray& bytes, Table& t, std::ostream* log) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  quorvel::BigEndianReader in(buffer);
  return quorvel::readConcentrationSteps(in, t.rows, t.n, log);
}

TEST(ConcentrationReader, TimeStepsFillTheirColumns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    QByteArray bytes;
    // stepsRead counts a step once its time is read, columns only once its end mark is read. {0.1,
    // 2, 6.0} therefore gives 1 and 0, although 6.0 already stands in row 2 of column 0.
    int stepsRead, columns;
    double lastTime, maximum;
    // Cells that are not listed must be 0. A listed zero, as in the first case, adds nothing to
    // the sum.
    std::vector<std::array<double, 3>> cells;  // row, column, value
  };
  // The maximum starts at 0 and covers stored values only: with 8.0 sent to rows 4, 400000 and -3
  // and 1.0 to element -0.5, it is 1.0. Elements are truncated toward zero, so 3.7 means row 3 and
  // -0.5 means row 0.
  const std::vector<Case> cases = {
      {"time only", beDoubles({0.5, kEnd}), 1, 1, 0.5, 0, {{0, 0, 0}}},
      {"later pair stands", beDoubles({0, 1, 2.0, 1, 3.0, kEnd}), 1, 1, 0, 3.0, {{1, 0, 3.0}}},
      {"element truncated", beDoubles({0, 3.7, 1.5, kEnd}), 1, 1, 0, 1.5, {{3, 0, 1.5}}},
      {"equal and negative keep the maximum",
       beDoubles({0, 0, 2.0, 1, 2.0, 2, -9.0, kEnd}),
       1,
       1,
       0,
       2.0,
       {{0, 0, 2.0}, {1, 0, 2.0}, {2, 0, -9.0}}},
      {"two empty steps", beDoubles({0.1, kEnd, 0.2, kEnd}), 2, 2, 0.2, 0, {}},
      {"second column",
       beDoubles({0.1, 0, 1.0, kEnd, 0.2, 0, 4.0, kEnd}),
       2,
       2,
       0.2,
       4.0,
       {{0, 0, 1.0}, {0, 1, 4.0}}},
      {"cut inside a step", beDoubles({0.1, 2, 6.0}), 1, 0, 0.1, 6.0, {{2, 0, 6.0}}},
      {"cut inside a pair", beDoubles({0.1, 2}), 1, 0, 0.1, 0, {}},
      {"partial double at the end",
       beDoubles({0.1, kEnd}) + QByteArray(3, '\x40'),
       1,
       1,
       0.1,
       0,
       {}},
      {"rows the table lacks",
       beDoubles({0, 4, 8.0, 400000, 8.0, -3, 8.0, nan, 8.0, 1e300, 8.0, -0.5, 1.0, kEnd}),
       1,
       1,
       0,
       1.0,
       {{0, 0, 1.0}}},
      {"empty", QByteArray(), 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, so no value carries over. Its rows are 0 to 3, which makes 4 the
    // first element it lacks.
    Table t(4);
    const quorvel::ConcentrationRead r = readBytes(c.bytes, t, nullptr);
    EXPECT_EQ(r.stepsRead, c.stepsRead);
    EXPECT_EQ(r.columns, c.columns);
    EXPECT_EQ(r.lastTime, c.lastTime);
    EXPECT_EQ(r.maximum, c.maximum);
    // Absolute values keep a negative entry from cancelling a positive one: 2.0, 2.0 and -9.0 give
    // 13, not -5. Since the listed cells are also compared one by one, a stray value elsewhere
    // makes the two sums differ.
    double sum = 0;
    // Covers the full width of the table, including columns the input never reached.
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < quorvel::kConcTimeSteps; ++col) sum += std::fabs(t.rows[row][col]);
    double expected = 0;
    for (const auto& cell : c.cells) {
      EXPECT_EQ(t.rows[static_cast<int>(cell[0])][static_cast<int>(cell[1])], cell[2]);
      expected += std::fabs(cell[2]);
    }
    // Exact comparison works here because the cell values and their sums are exactly representable
    // in binary.
    EXPECT_EQ(sum, expected) << "a value landed where none belongs";
  }
}

TEST(ConcentrationReader, StepsPastTheTableAreReadButNotStored) {
  std::vector<double> values;
  for (int s = 0; s < 502; ++s) {
    // Step s has time s and puts s + 1 in row 0, so each value tells which step wrote it.
    values.insert(values.end(), {static_cast<double>(s), 0, s + 1.0, kEnd});
  }
  Table t(1);
  std::ostringstream log;
  const quorvel::ConcentrationRead r = readBytes(beDoubles(values), t, &log);
  EXPECT_EQ(r.stepsRead, 502);
  EXPECT_EQ(r.columns, quorvel::kConcTimeSteps);
  EXPECT_EQ(r.lastTime, 501.0);
  // Column 499 takes 500.0 and is the last. Steps 500 and 501 carry 501 and 502, which are not
  // stored and do not raise the maximum, while the last time and the step count still follow them.
  EXPECT_EQ(r.maximum, 500.0);
  EXPECT_EQ(t.rows[0][499], 500.0);
  // One line is logged per step read, also for the two that have no column.
  EXPECT_EQ(splitOutputLines(log.str()).size(), 502);
  EXPECT_EQ(splitOutputLines(log.str())[1], "timestep=1");
}

// Three sites, surface 0 of one vertex, surface 1 of three, one tetrahedron;
// with surfaces = 1 only surface 0.
void buildGrid(VoronoiGrid& g, int surfaces = 2) {
  using quorvel::allocateRecords;
  g.vorosize = 3;
  g.voroVertex = allocateRecords<Vertexx>(3);
  // The distances from the origin are 0.5, 0.2 and 0.2. The load reports minindex=1, so the first
  // of two equally near sites stands.
  const double pos[3][3] = {{0.5, 0, 0}, {0, 0.2, 0}, {0.2, 0, 0}};
  const int sub[3] = {1, 0, 1};
  // Volumes weight the molecule counts. The expected lines come to 7.5e10 per unit of
  // concentration times volume, summed over the sites of subdomain 1, so site 1 adds nothing
  // however high its concentration.
  const double vol[3] = {2.0, 1.0, 1.0};
  for (int k = 0; k < 3; ++k) {
    Vertexx& v = g.voroVertex[k];
    v.index = k;
    v.x = pos[k][0];
    v.y = pos[k][1];
    v.z = pos[k][2];
    v.subdomain = static_cast<std::int16_t>(sub[k]);
    v.volume = vol[k];
  }
  // Both surfaces are laid first, whatever was asked for; the end of the function takes the second
  // away again.
  g.NumberOfSurfaces = 2;
  g.suvosizepart = allocateRecords<int>(2);
  g.surfdualsizepart = allocateRecords<int>(2);
  g.surfinterfacesizepart = allocateRecords<int>(2);
  g.suvosizepart[0] = 1;
  g.suvosizepart[1] = 3;
  g.suvoVertex = allocateRecords<Vertexx*>(2);
  g.suvoVertex[0] = allocateRecords<Vertexx>(1);
  // Higher than every vertex of surface 1, yet a grid with only this surface gets no element
  // report: the search for an element above y=0.95 does not look here.
  g.suvoVertex[0][0].y = 3;
  g.suvoVertex[1] = allocateRecords<Vertexx>(3);
  const double spos[3][3] = {{0, 0.95, 0}, {0.3, 0.96, 0}, {0, 1, 0}};
  // Areas weight the surface counts, at 1.5e16 per unit in the expected lines. Vertex 2 has area
  // 0, so its concentration of 7.0 raises maxconc_surf but no count.
  const double area[3] = {1.0, 0.5, 0.0};
  for (int k = 0; k < 3; ++k) {
    Vertexx& v = g.suvoVertex[1][k];
    v.index = k;
    v.x = spos[k][0];
    v.y = spos[k][1];
    v.z = spos[k][2];
    v.volume = area[k];
  }
  g.tetragrid = allocateRecords<Tetra>(1);
  g.tetrasize = 1;
  // Four corners from three sites: the remainder gives 0, 1, 2, 0, hence the printed maxindex=2
  // and minindex=0.
  for (int k = 0; k < 4; ++k) g.tetragrid[0].sites[k] = &g.voroVertex[k % 3];
  g.tetragridPresent = true;
  // The surface count drops together with the row it covered. The arrays of sizes keep their two
  // entries.
  if (surfaces == 1) {
    g.NumberOfSurfaces = 1;
    quorvel::releaseRecords(g.suvoVertex[1]);
  }
}

// Writes a grid file into a temporary directory that goes away with this object. Tests check ok
// before they rely on the file, and write the simulation files themselves where they want them.
struct SavedGrid {
  explicit SavedGrid(int surfaces = 2) {
    gridPath = dir.filePath("cell.grid");
    simPath = dir.filePath("sim.dat");
    VoronoiGrid g(nullptr);
    buildGrid(g, surfaces);
    std::ostringstream ignored;
    quorvel::ScopedLogCapture capture(ignored);
    // A copy is handed over, so gridPath keeps its value whatever the call does with its argument.
    QString name = gridPath;
    ok = g.savevoro(name);
  }
  // The lines the grid load itself prints.
  QStringList gridLoadLines() const {
    // Loads into a grid of its own, so the grid under test is not touched.
    VoronoiGrid h(nullptr);
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    QString name = gridPath;
    h.loadvoro(name);
    return splitOutputLines(out.str());
  }
  QTemporaryDir dir;
  QString gridPath, simPath;
  bool ok = false;
};

// Runs the load and returns only what it prints beyond the plain grid load. The first capture
// closes before gridLoadLines opens its own. A prefix that differs fails the test, but the
// remaining lines are still returned for comparison.
QStringList loadLines(VoronoiGrid& g, const SavedGrid& s) {
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.loadSimulationData(s.simPath, s.gridPath);
  }
  QStringList lines = splitOutputLines(out.str());
  const QStringList prefix = s.gridLoadLines();
  EXPECT_EQ(lines.mid(0, prefix.size()), prefix);
  return lines.mid(prefix.size());
}

// The subdomain census of the saved grid.
const QStringList census = {"DomainCount 0 =1", "DomainCount 1 =2", "DomainCount 2 =0",
                            "Jumpcounts=3"};

// What a load of the saved grid prints before the volume file.
QStringList volumeLoadHead() {
  return QStringList({"vorosize=3"}) << census << "minindex=1 mindist=0.2"
                                     << " done, now loading simulation data.";
}

// The lines between the volume data and the molecule counts.
QStringList indexLines() {
  // buildGrid lays no surface triangles, so the surface maximum and minimum print as 0 and 100000.
  return {"end volume data",
          "",
          "Printing tetragrid indices:",
          "maxindex=2",
          "minindex=0",
          "Printing surftrigrid indices:",
          "surf maxindex=0",
          "surf minindex=100000"};
}

// Builds one printed row of 50 values, of which a and b are the first two time steps.
QString volumeRow(int j, double a, double b) {
  QString row = QString::number(j) + " : " + QString::number(a) + ' ' + QString::number(b) + ' ';
  // Starts at 2 because a and b fill 0 and 1. The 48 zeros are printed even when only two steps
  // were loaded, and the trailing space belongs to the line.
  for (int t = 2; t < 50; ++t) row += "0 ";
  return row;
}

TEST(SimulationResults, LoadFillsTheTablesAndPrintsItsDiagnostics) {
  SavedGrid s;
  ASSERT_TRUE(s.ok);
  // In the second step element 0 comes twice, 3.0 and then 4.0. The later one stands, so the row
  // of site 0 prints as 2 4.
  writeFileBytes(s.simPath,
                 beDoubles({0.5, 0, 2.0, 2, 1.0, 1, 5.0, kEnd, 1.5, 0, 3.0, 0, 4.0, kEnd}));
  // Element 2.9 is truncated to vertex 2, which is why 7.0 is looked for in conctimex_surf[2][1].
  writeFileBytes(s.simPath + "_surface",
                 beDoubles({0.5, 1, 0.25, kEnd, 1.5, 1, 0.5, 2.9, 7.0, kEnd}));
  VoronoiGrid g(nullptr);
  const QStringList lines = loadLines(g, s);
  QStringList expected = volumeLoadHead();
  // Counts at t=0: site 0 gives 2 times volume 2 and site 2 gives 1 times 1, so 5 times 7.5e10 is
  // 3.75e11. On the surface, 0.25 times area 0.5 times 1.5e16 is 1.875e15. The element picked is
  // vertex 1, since 0.95 itself is not above the limit. No surfaceLink is set, so all three
  // vertices are inconsistent.
  expected << "timestep=0.5"
           << "timestep=1.5"
           << "numberoftimesteps=2"
           << "maximum timestep : 1.5"
           << "maxconc=5"
           << "simulation data loaded." << census << "minindex=0 mindist=0.95"
           << " done, now loading simulation data."
           << "maximum timestep : 1.5"
           << "maxconc_surf=7"
           << "simulation surface data loaded."
           << "SURFACE DATA:"
           << "Checking for surface-volume consistency."
           << "Inconsistency @ si=0"
           << "Inconsistency @ si=1"
           << "Inconsistency @ si=2"
           << "check over."
           << "Volume data:" << volumeRow(0, 2, 4) << volumeRow(1, 5, 0) << volumeRow(2, 1, 0)
           << indexLines()
           << "Number of Molecules at t= 0 is 3.75e+11  and # of molecules in surface =1.875e+15"
           << "Number of Molecules at t= 1 is 6e+11  and # of molecules in surface =3.75e+15"
           << "o.k."
           << "elementindex=1"
           << "surface element coordinates = 0.3 0.96 0"
           << "Number of Molecules at t= 0 is 0  and # of molecules in surface =1.875e+15"
           << "Number of Molecules at t= 1 is 0  and # of molecules in surface =3.75e+15";
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(g.numberoftimesteps, 2);
  EXPECT_EQ(g.maxconc, 5.0);
  EXPECT_EQ(g.maxconc_surf, 7.0);
  EXPECT_EQ(g.conctimex_surf[2][1], 7.0);
  EXPECT_EQ(g.conctimex_surf[1][0], 0.25);
  EXPECT_EQ(g.DomainCount[1], 2);

  // A second load replaces the tables and leaks nothing.
  const std::size_t held = quorvel::recordMemoryInUse();
  EXPECT_EQ(loadLines(g, s), expected);
  EXPECT_EQ(quorvel::recordMemoryInUse(), held);
}

// Files that cannot be opened read as empty and say that they were not
// loaded.
TEST(SimulationResults, MissingFilesReadAsEmpty) {
  // Only the grid file is written; neither simulation file exists.
  SavedGrid s;
  ASSERT_TRUE(s.ok);
  VoronoiGrid g(nullptr);
  const QStringList lines = loadLines(g, s);
  EXPECT_TRUE(lines.contains("numberoftimesteps=0"));
  EXPECT_TRUE(lines.contains("maximum timestep : 0"));
  EXPECT_TRUE(lines.contains("maxconc=0"));
  EXPECT_TRUE(lines.contains("maxconc_surf=0"));
  EXPECT_FALSE(lines.contains("simulation data loaded."));
  EXPECT_FALSE(lines.contains("simulation surface data loaded."));
  EXPECT_TRUE(
      lines.contains("simulation data not loaded: \"" + s.simPath + "\" cannot be opened."));
  EXPECT_TRUE(lines.contains("simulation surface data not loaded: \"" + s.simPath +
                             "_surface\" cannot be opened."));
  // With no time steps there is nothing to count, so no count line appears at all.
  EXPECT_FALSE(lines.join('\n').contains("Number of Molecules"));
  EXPECT_EQ(g.numberoftimesteps, 0);
  // Must hold before the next line reads through the pointer. The tables are there and zero even
  // when nothing was read.
  ASSERT_NE(g.conctimex, nullptr);
  EXPECT_EQ(g.conctimex[2][0], 0.0);
  EXPECT_EQ(g.conctimex_surf[2][0], 0.0);
}

// A grid of one surface has no surface data to load nor an element to report.
TEST(SimulationResults, AGridWithoutASecondSurfaceLoadsTheVolumeData) {
  SavedGrid s(1);
  ASSERT_TRUE(s.ok);
  writeFileBytes(s.simPath, beDoubles({0.5, 2, 1.0, kEnd}));
  // This file exists and holds 9.0, so the null table and the zero maximum below come from the
  // missing surface and not from a missing file.
  writeFileBytes(s.simPath + "_surface", beDoubles({0.5, 0, 9.0, kEnd}));
  VoronoiGrid g(nullptr);
  const QStringList lines = loadLines(g, s);
  QStringList expected = volumeLoadHead();
  expected << "timestep=0.5"
           << "numberoftimesteps=1"
           << "maximum timestep : 0.5"
           << "maxconc=1"
           << "simulation data loaded." << census
           << "The grid has no second surface: no surface simulation data loaded."
           << "Volume data:" << volumeRow(0, 0, 0) << volumeRow(1, 0, 0) << volumeRow(2, 1, 0)
           << indexLines()
           << "Number of Molecules at t= 0 is 7.5e+10  and # of molecules in surface =0"
           << "No surface element above y=0.95: no element report.";
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(g.numberoftimesteps, 1);
  EXPECT_EQ(g.conctimex[2][0], 1.0);
  EXPECT_EQ(g.conctimex_surf, nullptr);
  EXPECT_EQ(g.maxconc_surf, 0.0);
}

TEST(SimulationResults, AGridThatDoesNotLoadStopsTheLoad) {
  QTemporaryDir dir;
  VoronoiGrid g(nullptr);
  // A value no load here would produce; finding it afterwards shows that the load stopped before
  // it touched the simulation state.
  g.numberoftimesteps = 4;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.loadSimulationData(dir.filePath("sim"), dir.filePath("absent.grid"));
  }
  EXPECT_FALSE(out.str().find("vorosize=") != std::string::npos);
  EXPECT_EQ(g.numberoftimesteps, 4);
  EXPECT_EQ(g.conctimex, nullptr);
}

TEST(SimulationResults, ConsistencyCheckFollowsTheInnerPartnerBack) {
  QTemporaryDir dir;
  VoronoiGrid g(nullptr);
  buildGrid(g);
  // Vertex 0 and site 0 point at each other; vertex 1's partner leads to a
  // vertex of another index; vertex 2's partner leads nowhere.
  Vertexx* surface = g.suvoVertex[1];
  // A consistent pair: surface vertex 0 leads to site 0, which leads back to it.
  surface[0].surfaceLink = &g.voroVertex[0];
  g.voroVertex[0].surfaceLink = &surface[0];
  surface[1].surfaceLink = &g.voroVertex[1];
  // Surface vertex 1 goes to site 1 and from there to surface vertex 2. Index 2 is not 1, so si=1
  // is reported.
  g.voroVertex[1].surfaceLink = &surface[2];
  surface[2].surfaceLink = &g.voroVertex[2];
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    // There is no surface file at this path; the check still runs, since it needs only the links.
    g.loadSurfaceSimulationData(dir.filePath("sim"));
  }
  const QStringList lines = splitOutputLines(out.str());
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.mid(lines.size() - 3),
            QStringList({"Inconsistency @ si=1", "Inconsistency @ si=2", "check over."}));
}

TEST(SimulationResults, ReportsRefuseElementsAndStepsOutsideTheTables) {
  VoronoiGrid g(nullptr);
  buildGrid(g);
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    // Surface 1 has vertices 0 to 2, so 3 is the first index past its end. A refused element
    // prints its one line and no counts for the two steps.
    g.printSurfaceElementMolecules(3, 2);
    g.printSurfaceElementMolecules(-1, 2);
    g.printMoleculeCounts(1, 2);  // no tables loaded: counts are 0
  }
  EXPECT_EQ(splitOutputLines(out.str()),
            QStringList({"Surface element 3 is not on surface 1.",
                         "Surface element -1 is not on surface 1.",
                         "Number of Molecules at t= 0 is 0  and # of molecules in surface =0",
                         "Number of Molecules at t= 1 is 0  and # of molecules in surface =0"}));
}

}  // namespace
