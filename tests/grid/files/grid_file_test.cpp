// The grid file: a file laid out by hand loads into the expected fields and
// lines; save and load give every field back; a bad file leaves the grid and
// the main window as they were; a save that fails says so.
#include "grid/files/grid_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <sstream>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "tests/grid/files/grid_file_fixtures.h"

using gridtest::LeBytes;
using gridtest::RecordingHost;

namespace {

// Three volume sites (a plain one, an inner and an outer partner of surface
// vertex 0), three dual points, two faces, one surface of two vertices with
// one dual point and one dual edge. Surface vertex 0 holds two different
// refinement levels; the second counts.
LeBytes goldenFile(bool tetraFlag = false) {
  LeBytes b;
  // Header: the site count twice, then the dual points and the faces. The loader goes by the
  // second site count.
  b.i32(3).i32(3).i32(3).i32(2);
  // site 0: plain
  b.mark("site0").i32(0).f64(0.1).f64(0.2).f64(0.3).u8(0).u8(0).mark("site0.n").i32(2);
  // Both lists are as long as the count before them: two neighbours, then the two faces shared
  // with them in the same order.
  b.mark("site0.nb").i32(1).i32(2).mark("site0.faces").i32(0).i32(1);
  // The tail of a volume site: volume, surface vertex, subdomain, refinement level and partner
  // site. An index of -1 stands for no link.
  b.f64(0.5).i32(-1).i16(1).i16(3).i32(-1);
  // site 1: inner partner
  b.mark("site1").i32(1).f64(0.5).f64(0).f64(0).u8(1).u8(0).i32(1).i32(0).i32(0);
  // Surface vertex 0 and partner site 2; the vertex in turn names this site as its inner partner.
  b.f64(0.25).i32(0).i16(0).i16(3).mark("site1.partner").i32(2);
  // site 2: outer partner, outside the outer surface
  b.mark("site2").i32(2).f64(1.5).f64(0).f64(0).u8(0).u8(1).i32(1).i32(0).i32(1);
  // The surface vertex is given as -1 here, although surface vertex 0 names this site as its outer
  // partner. The load has to rebuild that link from the surface side.
  b.f64(0).i32(-1).i16(-1).i16(4).i32(1);
  // dual points
  b.mark("dual0").i32(0).f64(0.3).f64(0.1).f64(0).u8(0);
  // A dual point is its index, three coordinates and one flag byte, 29 bytes in all.
  b.i32(1).f64(0.3).f64(-0.1).f64(0.05).u8(1);
  b.i32(2).f64(0.2).f64(0.4).f64(-0.5).u8(0);
  // faces
  b.mark("face0").i32(0).mark("face0.count").i32(3).mark("face0.corners").i32(0).i32(1).i32(2);
  b.f64(0.7);
  // Face 1 has two corners, dual points 1 and 2, and the area 0.3. The corner list is only as long
  // as its count.
  b.i32(1).i32(2).i32(1).i32(2).f64(0.3);
  // one surface
  b.mark("surfaces").i32(1).i32(2).i32(1).i32(1);
  // A surface vertex starts like a volume site, but its neighbours, dual edges and corners are
  // indices within its own surface.
  b.mark("sv0").i32(0).f64(1).f64(0).f64(0).u8(1).u8(0).i32(1).mark("sv0.nb").i32(1).i32(0);
  // Area, inner partner site 1, outer partner site 2, then the first refinement level, 5. The
  // second, 6, closes the record after the normal.
  b.f64(0.9).mark("sv0.inner").i32(1).i32(2).mark("sv0.level1").i16(5);
  b.f64(1).f64(0).f64(0).i16(0).i16(6);
  b.mark("sv1").i32(1).f64(0).f64(1).f64(0).u8(1).u8(0).i32(1).i32(0).i32(0);
  // This vertex has no partners, so both indices are -1 and must load as null links.
  b.f64(0.8).i32(-1).i32(-1).i16(2).f64(0).f64(1).f64(0).i16(0).i16(2);
  b.mark("sdual0").i32(0).f64(0.5).f64(0.5).f64(0).u8(1);
  b.mark("sface0").i32(0).i32(1).i32(0).f64(1.5);
  // The last byte tells whether a companion file with tetrahedra belongs to this grid.
  b.mark("flag").u8(tetraFlag ? 1 : 0);
  return b;
}

// Each test gets its own directory, which QTemporaryDir removes when the struct goes out of scope.
struct TempFiles {
  QTemporaryDir dir;
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// loadvoro appends ".tetra" to the string it is given, so it gets a copy and the caller's name
// stays usable. The suffix is checked here for failed loads as well as good ones.
std::string loadCapturing(VoronoiGrid& grid, const QString& name, bool* ok = nullptr) {
  std::ostringstream out;
  quorvel::ScopedLogCapture capture(out);
  QString n = name;
  const bool result = grid.loadvoro(n);
  if (ok != nullptr) *ok = result;
  EXPECT_EQ(n, name + ".tetra");
  return out.str();
}

}  // namespace

TEST(GridFile, HandLaidFileLoadsIntoTheExpectedFields) {
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile().bytes));
  RecordingHost host;
  VoronoiGrid g(&host);
  bool ok = false;
  loadCapturing(g, t.path("cell.grid"), &ok);
  // Stops here on a failed load, since the lines below go through pointers that would not be set.
  ASSERT_TRUE(ok);
  ASSERT_EQ(g.vorosize, 3);
  ASSERT_EQ(g.dualsize, 3);
  ASSERT_EQ(g.interfacesize, 2);
  ASSERT_EQ(g.NumberOfSurfaces, 1);
  Vertexx* v = g.voroVertex;
  Vertexx* s = g.suvoVertex[0];
  EXPECT_EQ(v[0].x, 0.1);
  EXPECT_EQ(v[0].z, 0.3);
  EXPECT_EQ(v[0].numnb, 2);
  // Neighbours are compared as addresses: the indices 1 and 2 of the file must have become
  // pointers into this grid's own array.
  EXPECT_EQ(v[0].nb[0], &v[1]);
  EXPECT_EQ(v[0].nb[1], &v[2]);
  EXPECT_EQ(v[0].interfaces[1], &g.interfaceArray[1]);
  EXPECT_EQ(v[0].volume, 0.5);
  EXPECT_EQ(v[0].subdomain, 1);
  EXPECT_EQ(v[0].refinementLevel, 3);
  EXPECT_EQ(v[0].surfaceLink, nullptr);
  EXPECT_EQ(v[0].partnerLink, nullptr);
  EXPECT_TRUE(v[1].surfaceVertex);
  EXPECT_FALSE(v[1].surf2Vertex);
  EXPECT_EQ(v[1].partnerLink, &v[2]);
  // Site 1 carries the index 0 in its own record, unlike site 2 below, whose record says -1.
  EXPECT_EQ(v[1].surfaceLink, &s[0]);
  EXPECT_TRUE(v[2].surf2Vertex);
  EXPECT_EQ(v[2].partnerLink, &v[1]);
  EXPECT_EQ(v[2].surfaceLink, &s[0]);  // restored from the surface vertex
  EXPECT_EQ(v[2].nb[0], &v[0]);        // resolved although outside the surface
  EXPECT_EQ(v[2].subdomain, -1);
  EXPECT_EQ(g.dualmesh[1].y, -0.1);
  EXPECT_EQ(g.dualmesh[1].flag, 1);
  EXPECT_EQ(g.interfaceArray[0].count, 3);
  EXPECT_EQ(g.interfaceArray[0].corners[2], &g.dualmesh[2]);
  // Corner slots past the count of 3 must be null, not left unset.
  EXPECT_EQ(g.interfaceArray[0].corners[3], nullptr);
  EXPECT_EQ(g.interfaceArray[1].area, 0.3);
  EXPECT_EQ(s[0].refinementLevel, 6);  // the second copy
  EXPECT_EQ(s[0].surfaceLink, &v[1]);
  EXPECT_EQ(s[0].outerLink, &v[2]);
  EXPECT_EQ(s[0].nb[0], &s[1]);
  EXPECT_EQ(s[0].interfaces[0], &g.surfinterfaceArray[0][0]);
  EXPECT_EQ(s[0].normal[0], 1.0);
  EXPECT_EQ(s[0].volume, 0.9);
  // Both partner indices of surface vertex 1 are -1 in the file.
  EXPECT_EQ(s[1].surfaceLink, nullptr);
  EXPECT_EQ(s[1].outerLink, nullptr);
  EXPECT_EQ(g.surfdualmesh[0][0].flag, 1);
  EXPECT_EQ(g.surfinterfaceArray[0][0].corners[0], &g.surfdualmesh[0][0]);
  EXPECT_EQ(g.surfinterfaceArray[0][0].area, 1.5);
  EXPECT_FALSE(g.tetragridPresent);
  // The spacing follows from the site count alone: three sites give 1 / cbrt(3), about 0.693.
  EXPECT_EQ(g.meanSiteSpacing, 1.0 / std::cbrt(3.0));
  // The order matters: gridPresent comes last, after both actions are enabled. With the tetra flag
  // at 0 there is no tetragrid call at all.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enable SaveGrid", "enable ComputeTetraGrid",
                                                  "gridPresent"}));
}

TEST(GridFile, LoadPrintsItsLines) {
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile().bytes));
  // A grid without a host must load too; the load then has nobody to notify.
  VoronoiGrid g(nullptr);
  const std::string text = loadCapturing(g, t.path("cell.grid"));
  // Record sizes depend on the platform, so the expected lines are built from sizeof instead of
  // fixed numbers.
  const std::string V = std::to_string(sizeof(Vertexx));
  const std::string D = std::to_string(sizeof(DualMesh));
  const std::string I = std::to_string(sizeof(InterfaceWIN));
  // Builds the size text of one array: a record of 100 bytes and a count of 3 give "100 * 3 =
  // 300".
  const auto times = [](const std::string& size, int n) {
    return size + " * " + std::to_string(n) + " = " + std::to_string(std::stoul(size) * n);
  };
  // The complete output in order, so an added or moved line fails the test. The counts are those
  // of the golden file: 3, 3 and 2 for the volume, then 2, 1 and 1 for the surface.
  const std::vector<std::string> expected = {
      "Opening file for voronoi grid data input ...",
      "vorosize=3",
      "vorosize=3",
      "dualsize=3",
      "interfacesize=2",
      "data read, now transforming and rewiring ...",
      "interfaceArray ....",
      "voroVertex ...",
      "sizeof(Vertexx)  =" + times(V, 3),
      "sizeof(DualMesh) =" + times(D, 3),
      "sizeof(InterfaceWIN)=" + times(I, 2),
      "reading volume grid data done ...",
      "Reading surface grid data ...",
      "  - NumberOfSurface : 1",
      "suvosizepart[0]=2",
      "surfdualsizepart[0]=1",
      "surfinterfacesizepart[0]=1",
      "data read, now transforming and rewiring ...",
      "interfaceArray ....",
      "suvoVertex ...",
      "sizeof(Vertexx)  =" + times(V, 2),
      "sizeof(DualMesh) =" + times(D, 1),
      "sizeof(InterfaceWIN)=" + times(I, 1),
      " reading grid done ...",
      "QFILENAME=" + t.path("cell.grid").toStdString(),
      "closest to attrac = 1",
      "index=0 surf2Vertex = 0 surfaceVertex=0 subdomain=1 volume=0.5",
      "index=1 surf2Vertex = 0 surfaceVertex=1 subdomain=0 volume=0.25",
  };
  EXPECT_EQ(gridtest::lines(text), expected);
}

TEST(GridFile, SaveWritesTheFileBackAndLoadRestoresEveryField) {
  TempFiles t;
  const LeBytes golden = goldenFile();
  ASSERT_TRUE(gridtest::writeFile(t.path("in.grid"), golden.bytes));
  VoronoiGrid g(nullptr);
  loadCapturing(g, t.path("in.grid"));

  std::ostringstream out;
  QString name = t.path("out.grid");
  {
    // The inner scope ends the capture before the second load below starts one of its own.
    quorvel::ScopedLogCapture capture(out);
    EXPECT_TRUE(g.savevoro(name));
  }
  // Like loadvoro, savevoro turns its argument into the name of the companion file, so later
  // checks build the path afresh.
  EXPECT_EQ(name, t.path("out.grid") + ".tetra");
  // The same bytes, with the first refinement level of surface vertex 0 now
  // equal to the second.
  std::string expected = golden.bytes;
  // The mark points at the low byte of a little-endian 16-bit 5 whose high byte is 0, so changing
  // one byte makes it 6.
  expected[golden.marks.at("sv0.level1")] = 6;
  // Since no other byte may differ, the surface link of site 2 must be written as -1 again,
  // although the load has filled it in.
  EXPECT_EQ(gridtest::readFile(t.path("out.grid")), expected);
  // The grid has no tetrahedra, so no companion file may appear.
  EXPECT_FALSE(QFile::exists(t.path("out.grid.tetra")));
  const std::vector<std::string> lines = {
      "in savevoro ...",
      "writing voronoi center data to file ...",
      "saving vorosize=3",
      "    size fo sVertexx = " + std::to_string(sizeof(sVertexx)),
      "saving dualsize=3",
      "    size of DualMesh = " + std::to_string(sizeof(DualMesh)),
      "saving interfacesize=2",
      "    size of Interface = " + std::to_string(sizeof(InterfaceWIN)),
      " -------- surface :",
      "SurfaceNumber=0",
      "\t- suvosizepart=2",
      "\t- surfdualsizepart=1",
      "   - surfinterfacesizepart=1",
      " saving data done.",
  };
  EXPECT_EQ(gridtest::lines(out.str()), lines);

  VoronoiGrid again(nullptr);
  loadCapturing(again, t.path("out.grid"));
  // Comparing positions rather than addresses lets two separately allocated grids be equal.
  EXPECT_EQ(gridtest::dumpGrid(again), gridtest::dumpGrid(g));
}

TEST(GridFile, TheSecondSiteCountStands) {
  TempFiles t;
  std::string bytes = goldenFile().bytes;
  // Offset 0 is the first site count. It now says 99 while the second still says 3, and the load
  // must follow the second.
  gridtest::patchI32(bytes, 0, 99);
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), bytes));
  VoronoiGrid g(nullptr);
  bool ok = false;
  loadCapturing(g, t.path("cell.grid"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g.vorosize, 3);
}

TEST(GridFile, TetraFlagWritesAndReadsTheCompanionFile) {
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile().bytes));
  RecordingHost host;
  VoronoiGrid g(&host);
  loadCapturing(g, t.path("cell.grid"));
  // One tetrahedron of the three sites and site 0 again would be degenerate;
  // a hand-made record of sites 0, 1, 2, 0 is only data here.
  g.tetragrid = quorvel::allocateRecords<Tetra>(1);
  g.tetrasize = 1;
  g.tetragrid[0].index = 0;
  // k % 3 gives 0, 1, 2, 0, so the fourth corner is site 0 again.
  for (int k = 0; k < 4; ++k) g.tetragrid[0].sites[k] = &g.voroVertex[k % 3];
  // Set by hand because the record was too; this flag is what the save goes by.
  g.tetragridPresent = true;

  std::ostringstream out;
  QString name = t.path("cell2.grid");
  {
    quorvel::ScopedLogCapture capture(out);
    ASSERT_TRUE(g.savevoro(name));
  }
  EXPECT_EQ(gridtest::lines(out.str()).back(), "TetraGrid is present, saving it now ...");
  // The last byte of the grid file is the tetra flag, now 1.
  EXPECT_EQ(gridtest::readFile(t.path("cell2.grid")).back(), '\x01');
  // The companion file is big-endian, unlike the grid file. Its last four values are the corner
  // sites 0, 1, 2, 0.
  EXPECT_EQ(gridtest::readFile(t.path("cell2.grid.tetra")),
            gridtest::beInts({1, 0, 0, 0, 1, 2, 0}));

  RecordingHost host2;
  VoronoiGrid h(&host2);
  const std::string text = loadCapturing(h, t.path("cell2.grid"));
  // The three lines are searched as one piece, so they must follow each other directly.
  EXPECT_NE(text.find("QFILENAME=" + t.path("cell2.grid").toStdString() +
                      "\nTetragrid is present.\nLoading tetra grid : " +
                      t.path("cell2.grid.tetra").toStdString() + "\n"),
            std::string::npos);
  EXPECT_TRUE(h.tetragridPresent);
  ASSERT_EQ(h.tetrasize, 1);
  // The corner must point into the sites of h, the grid being loaded, not those of g, which wrote
  // the file.
  EXPECT_EQ(h.tetragrid[0].sites[2], &h.voroVertex[2]);
  // The tetragrid is announced before ComputeTetraGrid is enabled, and gridPresent still comes
  // last.
  EXPECT_EQ(host2.calls, (std::vector<std::string>{"enable SaveGrid", "tetragridPresent",
                                                   "enable ComputeTetraGrid", "gridPresent"}));
}

TEST(GridFile, MissingTetraFileLoadsTheGridWithoutTetrahedra) {
  TempFiles t;
  // The flag byte is 1, but no cell.grid.tetra is written beside the file.
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile(true).bytes));
  RecordingHost host;
  VoronoiGrid g(&host);
  bool ok = false;
  const std::string text = loadCapturing(g, t.path("cell.grid"), &ok);
  // A missing companion is reported in the log but doesn't fail the load; the host sees the same
  // calls as for a grid without tetrahedra.
  EXPECT_TRUE(ok);
  EXPECT_NE(text.find("Cannot open the tetra file"), std::string::npos);
  EXPECT_FALSE(g.tetragridPresent);
  EXPECT_EQ(g.tetrasize, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enable SaveGrid", "enable ComputeTetraGrid",
                                                  "gridPresent"}));
}

namespace {

// A first grid to be kept, and a file that must not replace it.
void expectRejected(const std::string& bytes, const std::string& reasonPart) {
  TempFiles t;
  // An ASSERT in this helper only leaves the helper, so the loops that call it go on with their
  // next case.
  ASSERT_TRUE(gridtest::writeFile(t.path("good.grid"), goldenFile().bytes));
  ASSERT_TRUE(gridtest::writeFile(t.path("bad.grid"), bytes));
  RecordingHost host;
  VoronoiGrid g(&host);
  loadCapturing(g, t.path("good.grid"));
  const std::string before = gridtest::dumpGrid(g);
  // The address is kept beside the dump: equal contents in a new array would pass the dump
  // comparison but not this one.
  const Vertexx* sites = g.voroVertex;
  // Drops the calls of the good load, so that any entry left at the end comes from the rejected
  // one.
  host.calls.clear();
  bool ok = true;
  const std::vector<std::string> out = gridtest::lines(loadCapturing(g, t.path("bad.grid"), &ok));
  EXPECT_FALSE(ok);
  // One opening line and one reason, nothing more. The check also guards the access to out[1].
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "Opening file for voronoi grid data input ...");
  // rfind with position 0 can only match at the start, so this is a prefix test; 0 means the line
  // begins with that text.
  EXPECT_EQ(
      out[1].rfind("Cannot load the grid file \"" + t.path("bad.grid").toStdString() + "\": ", 0),
      0u)
      << out[1];
  // An empty reasonPart is found in any text, so callers pass "" when only the rejection matters.
  EXPECT_NE(out[1].find(reasonPart), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("the current grid is kept."), std::string::npos);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(g.voroVertex, sites);
  EXPECT_EQ(gridtest::dumpGrid(g), before);
}

}  // namespace

TEST(GridFile, EveryCutOfTheFileIsRejected) {
  const std::string bytes = goldenFile().bytes;
  // Runs from the empty file to the one that lacks just its final flag byte; the full length is
  // left out because it loads.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Only the empty file has its reason pinned. Later cuts may be caught by different checks,
    // depending on where they fall.
    expectRejected(bytes.substr(0, cut), cut == 0 ? "ends inside" : "");
  }
}

TEST(GridFile, InconsistentFilesAreRejected) {
  const LeBytes golden = goldenFile();
  // One 32-bit value is replaced at mark plus offset, and reason must appear in the message.
  struct Case {
    const char* mark;
    std::size_t offset;  // bytes after the mark
    std::int32_t value;
    const char* reason;
  };
  // Example: "site0.nb" with offset 4 skips the first neighbour and changes the second from 2 to
  // 3, one past the last valid index of three sites.
  const Case cases[] = {
      {"site0.n", 0, 51, "51 neighbours"},
      {"site0.n", 0, -1, "-1 neighbours"},
      {"face0.count", 0, 201, "201 corners"},
      {"site0.nb", 4, 3, "volume site 0 names neighbour 3, but there are 3 volume sites"},
      {"site0.nb", 0, -2, "neighbour -2"},
      {"site0.faces", 4, 2, "interface 2"},
      {"site1.partner", 0, 3, "partner 3"},
      {"face0.corners", 8, 3, "interface 0 names corner 3"},
      {"sv0.nb", 0, 2, "surface vertex 0 of surface 0 names neighbour 2"},
      {"sv0.nb", 4, 1, "dual edge 1"},
      {"sv0.inner", 0, 3, "inner partner 3"},
      {"sv0.inner", 4, 7, "outer partner 7"},
      {"site0", 0, 5, "volume site 0 holds the index 5"},
      {"dual0", 0, 3, "dual point 0 holds the index 3"},
      {"sface0", 8, 1, "dual edge 0 of surface 0 names corner 1"},
      {"surfaces", 0, -1, "count of surfaces is -1"},
      {"surfaces", 0, 1000, "1000 surfaces"},
      {"surfaces", 4, 1000000, "1000000 vertices of surface 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A fresh copy for each case, so a file holds just one wrong value and the reason can't come
    // from an earlier case.
    std::string bytes = golden.bytes;
    // at() throws on a mark the golden file doesn't have, so a misspelled name fails instead of
    // patching offset 0.
    gridtest::patchI32(bytes, golden.marks.at(c.mark) + c.offset, c.value);
    expectRejected(bytes, c.reason);
  }
  // Header counts far beyond the file.
  for (std::size_t at : {4u, 8u, 12u}) {
    std::string bytes = golden.bytes;
    // The largest 32-bit count, put in turn into the second site count, the dual points and the
    // faces. Offset 0 is skipped because the first site count isn't the one used. The answer must
    // be "too short", not a failed allocation.
    gridtest::patchI32(bytes, at, 0x7fffffff);
    expectRejected(bytes, "too short");
  }
  // Adding the character '\0' appends one real zero byte; the string literal "\0" would append
  // nothing.
  expectRejected(golden.bytes + '\0', "1 bytes after its last record");
}

TEST(GridFile, MissingFileKeepsTheGrid) {
  TempFiles t;
  RecordingHost host;
  VoronoiGrid g(&host);
  bool ok = true;
  const auto out = gridtest::lines(loadCapturing(g, t.path("nothing.grid"), &ok));
  EXPECT_FALSE(ok);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], "Cannot open the grid file \"" + t.path("nothing.grid").toStdString() +
                        "\"; the current grid is kept.");
  EXPECT_TRUE(host.calls.empty());
  // The grid was empty before the load, and keeping it means it stays empty.
  EXPECT_EQ(g.voroVertex, nullptr);
}

TEST(GridFile, SaveThatCannotCreateOrFinishItsFileSaysSo) {
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile().bytes));
  VoronoiGrid g(nullptr);
  loadCapturing(g, t.path("cell.grid"));
  // Claims tetrahedra without any being there, to show that a failed save stops before it gets to
  // the companion file.
  g.tetragridPresent = true;
  struct Case {
    QString name;
    const char* line;
  };
  // The first name fails on opening, as its directory doesn't exist. /dev/full on Linux opens
  // normally but refuses the data with "no space left", so the failure shows only while writing or
  // finishing.
  const Case cases[] = {
      {t.path("no/such/dir/cell.grid"), "Cannot create the grid file"},
      {QStringLiteral("/dev/full"), "Could not finish the grid file"},
  };
  for (const Case& c : cases) {
    // Systems without this device skip the case; creating a plain file of that name would prove
    // nothing.
    if (c.name == "/dev/full" && !QFile::exists(c.name)) continue;
    std::ostringstream out;
    QString name = c.name;
    {
      quorvel::ScopedLogCapture capture(out);
      EXPECT_FALSE(g.savevoro(name));
    }
    // The suffix is added even when the save fails.
    EXPECT_EQ(name, c.name + ".tetra");
    EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
    // The success line must not be printed before the file is known to be complete.
    EXPECT_EQ(out.str().find("saving data done"), std::string::npos);
    EXPECT_EQ(out.str().find("TetraGrid is present"), std::string::npos);
  }
}

TEST(GridFile, ClosestSiteToTheAttractorIsTheFirstOfEquals) {
  TempFiles t;
  LeBytes b;
  b.i32(3).i32(3).i32(0).i32(0);
  // Sites 1 and 2 mirror each other at y = 0.5 and -0.5 with the same x and z, so they tie; the
  // expected answer is 1, the lower index.
  const double ys[3] = {3.0, 0.5, -0.5};
  for (int k = 0; k < 3; ++k) {
    // With no neighbours both lists are empty, so the volume follows the count directly.
    b.i32(k).f64(0.975).f64(ys[k]).f64(0).u8(0).u8(0).i32(0).f64(0).i32(-1).i16(0).i16(3).i32(-1);
  }
  // No surfaces, then the tetra flag 0.
  b.i32(0).u8(0);
  ASSERT_TRUE(gridtest::writeFile(t.path("g"), b.bytes));
  VoronoiGrid g(nullptr);
  const std::string text = loadCapturing(g, t.path("g"));
  // With no surfaces, the closing line must follow the surface count directly.
  EXPECT_NE(text.find("\n  - NumberOfSurface : 0\n reading grid done"), std::string::npos);
  EXPECT_NE(text.find("closest to attrac = 1\n"), std::string::npos);
  EXPECT_EQ(g.NumberOfSurfaces, 0);
}

TEST(GridFile, TwoSurfacesPrintTheSecondSurfaceArea) {
  TempFiles t;
  LeBytes b;
  // No sites, dual points or faces, then two surfaces.
  b.i32(0).i32(0).i32(0).i32(0).i32(2);
  // Surface 0 is empty, so surface 1 has to be reached without any records in between.
  b.i32(0).i32(0).i32(0);
  b.i32(3).i32(0).i32(0);
  // The expected output counts the vertices at y = 0.95 and 1.0 but not the one at 0.5. Its "z>0"
  // is only the wording of the line, since z is 0 for the three of them.
  const double ys[3] = {0.95, 0.5, 1.0};
  const double areas[3] = {1.0, 2.0, 0.5};
  for (int k = 0; k < 3; ++k) {
    b.i32(k).f64(0).f64(ys[k]).f64(0).u8(1).u8(0).i32(0).f64(areas[k]).i32(-1).i32(-1).i16(3);
    b.f64(0).f64(1).f64(0).i16(0).i16(3);
  }
  b.u8(0);
  ASSERT_TRUE(gridtest::writeFile(t.path("g"), b.bytes));
  VoronoiGrid g(nullptr);
  const std::string text = loadCapturing(g, t.path("g"));
  // Total 1.0 + 2.0 + 0.5 = 3.5, part 1.0 + 0.5 = 1.5, ratio 1.5 / 3.5 = 0.428571. Without volume
  // sites the closest index is -1.
  EXPECT_NE(text.find("closest to attrac = -1\nSuvosizepart[1]=3\nsurface elements z>0 # = 2\n"
                      "TotalSurfaceArea=3.5\nPartSurfaceArea=1.5\nRatio = 0.428571\n"),
            std::string::npos)
      << text;
}

TEST(GridFile, DefaultGridSelectorsOutsideTheTableDoNothing) {
  VoronoiGrid g(nullptr);
  // One value below the table and one above it.
  for (int selector : {-1, 4}) {
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    g.loadDefaultGrid(selector);
    // Not even the opening line of a load may appear, so no file is tried.
    EXPECT_EQ(out.str(), "");
  }
  // A known selector reads its file from the working directory.
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("grid2k.dat"), goldenFile().bytes));
  // The working directory belongs to the whole process, so it is put back before the check and
  // before the temporary directory is removed.
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(t.dir.path());
  {
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    g.loadDefaultGrid(2);
  }
  QDir::setCurrent(cwd);
  EXPECT_EQ(g.vorosize, 3);
}

TEST(GridFile, LoadDropsTheTetrahedraOfThePreviousGrid) {
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile().bytes));
  VoronoiGrid g(nullptr);
  loadCapturing(g, t.path("cell.grid"));
  // Stand-alone arrays from allocateRecords take the place of a computed tetragrid; the next load
  // has to clear them along with the old sites.
  g.tetragrid = quorvel::allocateRecords<Tetra>(2);
  g.tetrasize = 2;
  // One pointer per surface, here a single surface with one triangle.
  g.surftrigrid = quorvel::allocateRecords<SurfTri*>(1);
  g.surftrigrid[0] = quorvel::allocateRecords<SurfTri>(1);
  g.surftrisizepart = quorvel::allocateRecords<int>(1);
  g.surftrisizepart[0] = 1;
  g.tetragridPresent = true;
  loadCapturing(g, t.path("cell.grid"));
  EXPECT_EQ(g.tetragrid, nullptr);
  EXPECT_EQ(g.tetrasize, 0);
  EXPECT_EQ(g.surftrigrid, nullptr);
  EXPECT_EQ(g.surftrisizepart, nullptr);
  EXPECT_FALSE(g.tetragridPresent);
  QString name = t.path("again.grid");
  std::ostringstream out;
  quorvel::ScopedLogCapture capture(out);
  // This call also changes name to "again.grid.tetra", so the check below looks for the companion
  // file, not the grid file.
  ASSERT_TRUE(g.savevoro(name));
  EXPECT_FALSE(QFile::exists(name));
}

TEST(GridFile, GeneratedGridRoundTripsWithItsTetrahedralGrid) {
  VoronoiGrid g(nullptr);
  g.NumberOfElementsInCube = 300;
  g.SurfaceAdjustment = 0.5;
  // A fixed seed and a fixed clock give the same grid on each run, so a failure can be repeated.
  quorvel::seedRandom15(5);
  quorvel::setGridSeedClock([] { return 17u; });
  TempFiles t;
  std::ostringstream log;
  {
    // The generation writes its R files into the working directory.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(t.dir.path());
    quorvel::ScopedLogCapture capture(log);
    g.generateSphericalGrid();
    g.computeDualTetraGrid();
    QDir::setCurrent(cwd);
  }
  // Takes the fixed clock out again, before the first ASSERT that could leave the test early.
  quorvel::setGridSeedClock({});
  // These checks make sure there is enough to compare; a nearly empty grid would pass the round
  // trip without proving much.
  ASSERT_EQ(g.NumberOfSurfaces, 2);
  ASSERT_GT(g.vorosize, 100);
  ASSERT_GT(g.tetrasize, 100);
  ASSERT_GT(g.surftrisizepart[1], 0);

  QString name = t.path("sphere.grid");
  {
    quorvel::ScopedLogCapture capture(log);
    ASSERT_TRUE(g.savevoro(name));
  }
  RecordingHost host;
  VoronoiGrid h(&host);
  bool ok = false;
  const std::string text = loadCapturing(h, t.path("sphere.grid"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(gridtest::dumpGrid(h), gridtest::dumpGrid(g));
  EXPECT_TRUE(h.tetragridPresent);
  ASSERT_EQ(h.tetrasize, g.tetrasize);
  for (int k = 0; k < g.tetrasize; ++k) {
    for (int j = 0; j < 4; ++j) {
      // Subtracting each grid's own base gives site indices, which can be compared across the two
      // grids.
      EXPECT_EQ(h.tetragrid[k].sites[j] - h.voroVertex, g.tetragrid[k].sites[j] - g.voroVertex);
    }
  }
  // Each surface triangle was saved three times; one copy of each is left.
  for (int s = 0; s < 2; ++s) {
    // If g holds 30 triangles on a surface, h must hold 10, and the log must report 2 * 30 / 3 =
    // 20 redundancies for a size of 30.
    EXPECT_EQ(3 * h.surftrisizepart[s], g.surftrisizepart[s]);
    const std::string line = " numberofredundancies" +
                             std::to_string(2 * g.surftrisizepart[s] / 3) +
                             ", surftrigridsize=" + std::to_string(g.surftrisizepart[s]) +
                             ", surfno=" + std::to_string(s) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enable SaveGrid", "tetragridPresent",
                                                  "enable ComputeTetraGrid", "gridPresent"}));
  // The file holds the moved sites; computed again, the tetrahedra come from
  // the faces and are the same.
  {
    quorvel::ScopedLogCapture capture(log);
    h.computeDualTetraGrid();
  }
  ASSERT_EQ(h.tetrasize, g.tetrasize);
  for (int k = 0; k < g.tetrasize; ++k) {
    for (int j = 0; j < 4; ++j) {
      // Compares by position, so the second computation must also give the same order. ASSERT
      // stops at the first difference instead of reporting thousands.
      ASSERT_EQ(h.tetragrid[k].sites[j] - h.voroVertex, g.tetragrid[k].sites[j] - g.voroVertex);
    }
  }
}

TEST(GridFile, LoadThatRunsOutOfMemoryKeepsTheGrid) {
  TempFiles t;
  ASSERT_TRUE(gridtest::writeFile(t.path("cell.grid"), goldenFile().bytes));
  RecordingHost host;
  VoronoiGrid g(&host);
  loadCapturing(g, t.path("cell.grid"));
  const std::string before = gridtest::dumpGrid(g);
  host.calls.clear();
  const std::size_t inUse = quorvel::recordMemoryInUse();
  // The old grid must stay in memory until the new one is complete, so the load needs room for
  // three more sites. The limit leaves room for two.
  quorvel::setRecordAllocationLimit(inUse + 2 * sizeof(Vertexx));
  bool ok = true;
  const auto out = gridtest::lines(loadCapturing(g, t.path("cell.grid"), &ok));
  // Lifts the limit before any check can leave the test, because it would also apply to the tests
  // that follow.
  quorvel::setRecordAllocationLimit(0);
  EXPECT_FALSE(ok);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].rfind("Not enough memory for loading the grid", 0), 0u) << out[1];
  EXPECT_EQ(gridtest::dumpGrid(g), before);
  EXPECT_EQ(quorvel::recordMemoryInUse(), inUse);  // the partly built grid is gone
  EXPECT_TRUE(host.calls.empty());
}
