/*
 * Checks the surface file reader and writer on an octahedron whose bytes are laid out by a shared
 * fixture, then the open and save commands built on them. Bytes go through an in-memory buffer
 * into a model and back, so the same octahedron can be compared as raw bytes, as loaded records
 * and as a model linked by hand. Damaged inputs come from cutting or patching the good bytes at
 * known offsets, and a refused read has to leave its target as it was. The command tests replace
 * the dialogs with scripted answers, used up in call order, and read the captured log.
 */
#include "segmentation/tesselation/tesselation_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <sstream>

#include "../tesselation_fixtures.h"
#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

using namespace tessfix;

namespace {

// QBuffer takes a pointer to a non-const array, so the bytes are copied first. The copy is
// declared before the buffer and therefore outlives it.
TesselationReadResult readBytes(const QByteArray& bytes, TesselationModel& model) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return readSurfaceTesselation(buffer, model);
}

// The error text is dropped. A caller that passes no ok pointer sees a failure only through the
// returned bytes.
QByteArray writeModel(const TesselationModel& model, bool* ok = nullptr) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QString error;
  const bool written = writeSurfaceTesselation(buffer, model, &error);
  if (ok) *ok = written;
  return out;
}

// Checks surface s of a loaded model against the fixture.
void expectOctahedron(const TesselationModel& m, int s) {
  // The vertices of all surfaces share one array, surface after surface, so vertex 2 of surface 1
  // is element 8. Vertex indices run on across surfaces, while triangle indices restart at 0 in
  // each.
  const int base = 6 * s;
  for (int v = 0; v < 6; ++v) {
    SCOPED_TRACE(testing::Message() << "surface " << s << " vertex " << v);
    const TesselationVertex& r = m.voronoiVertices[base + v];
    // The exact comparisons on doubles here are deliberate: positions are stored at full width, so
    // any difference means a wrong field or offset, not rounding.
    EXPECT_EQ(r.index, base + v);
    EXPECT_EQ(r.x, octaPos(s, v, 0));
    EXPECT_EQ(r.y, octaPos(s, v, 1));
    EXPECT_EQ(r.z, octaPos(s, v, 2));
    EXPECT_EQ(r.realX, octaReal(s, v, 0));
    EXPECT_EQ(r.realY, octaReal(s, v, 1));
    EXPECT_EQ(r.realZ, octaReal(s, v, 2));
    // The node number depends on the surface, 100 to 105 for surface 1, so a vertex read from the
    // wrong surface shows up here too.
    EXPECT_EQ(r.nodeIndex, 100 * s + v);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(r.normal[a], octaCoord(v, a));
    EXPECT_EQ(r.processed, 0);
    EXPECT_EQ(r.inserted, 0);
    ASSERT_EQ(r.neighbourCount, 4);
    int k = 0;
    // Vertices 2k and 2k+1 are opposite ends of axis k and are not linked; each vertex links to
    // the other four in ascending order. Vertex 2 must list 0, 1, 4, 5.
    for (int w = 0; w < 6; ++w)
      if (w / 2 != v / 2) {
        EXPECT_EQ(r.neighbours[k++], &m.voronoiVertices[base + w]);
      }
    ASSERT_EQ(r.triangleCount, 4);
    for (int j = 0; j < 4; ++j) {
      const TesselationTriangle* t = r.triangles[j];
      // The pointer has to fall among the eight used triangles of this surface's own grid, not in
      // the spare slots behind them or in another surface's grid.
      ASSERT_GE(t, m.surftrigrid[s].data());
      ASSERT_LT(t, m.surftrigrid[s].data() + 8);
      const auto& c = t->corners;
      // Ties the two link directions together: a triangle listed by a vertex must have that vertex
      // as a corner.
      EXPECT_TRUE(c[0] == &r || c[1] == &r || c[2] == &r) << "triangle " << t->index;
    }
  }
  ASSERT_EQ(m.surftrigrid[s].size(), 60u);  // ten per vertex
  for (int t = 0; t < 8; ++t) {
    SCOPED_TRACE(testing::Message() << "surface " << s << " triangle " << t);
    const TesselationTriangle& r = m.surftrigrid[s][t];
    EXPECT_EQ(r.index, t);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(r.corners[a], &m.voronoiVertices[base + octaCorner(t, a)]);
      // Exact equality works because buildOctahedron evaluates the same expression. The centroid
      // below is a rounded quotient and gets a tolerance of a few units in the last place.
      EXPECT_EQ(r.normal[a], octaSign(t, a) / std::sqrt(3.0));
    }
    // Surfaces are shifted by 3 along x, and only one of a triangle's corners lies off the centre
    // in x, by one unit. For surface 1 and a negative sign this gives 3 - 1/3, about 2.667.
    EXPECT_DOUBLE_EQ(r.centroid[0], 3 * s + octaSign(t, 0) / 3.0);
    EXPECT_EQ(r.interior, octaInterior(t));
    EXPECT_EQ(r.visited, 0);
  }
}

// The octahedron built in memory, every link a pointer.
void buildOctahedron(TesselationModel& m) {
  m.header.ZSTACK_MIN = kZMin;
  m.header.ZSTACK_MAX = kZMax;
  TesselationHeader& h = m.header;
  // The distance of a field from xsize selects its value, so these nine ints must stay declared
  // side by side and in the order of kHeaderInts.
  for (int* f : {&h.xsize, &h.ysize, &h.xrange, &h.yrange, &h.nslices, &h.zReplicationFactor,
                 &h.XSCALING, &h.YSCALING, &h.ZSCALING})
    *f = kHeaderInts[f - &h.xsize];
  m.numberofsurfaces = 1;
  m.vertexCountPerSurface = {6};
  m.surftrisizepart = {8};
  // Both arrays get their final size before any link is taken. Growing either one later would move
  // its elements and leave the pointers dangling.
  m.voronoiVertices.resize(6);
  m.voronoiVertexCount = 6;
  m.surftrigrid.assign(1, std::vector<TesselationTriangle>(60));
  for (int t = 0; t < 8; ++t) {
    TesselationTriangle& r = m.surftrigrid[0][t];
    r.index = t;
    // Set here, as are processed and inserted on the vertices, so that the zeros expected after a
    // round trip cannot be values carried over from the source.
    r.visited = 1;
    r.interior = octaInterior(t);
    for (int a = 0; a < 3; ++a) {
      r.corners[a] = &m.voronoiVertices[octaCorner(t, a)];
      r.normal[a] = octaSign(t, a) / std::sqrt(3.0);
      r.centroid[a] = (octaPos(0, octaCorner(t, 0), a) + octaPos(0, octaCorner(t, 1), a) +
                       octaPos(0, octaCorner(t, 2), a)) /
                      3.0;
    }
  }
  for (int v = 0; v < 6; ++v) {
    TesselationVertex& r = m.voronoiVertices[v];
    r.index = v;
    r.x = octaPos(0, v, 0);
    r.y = octaPos(0, v, 1);
    r.z = octaPos(0, v, 2);
    r.realX = octaReal(0, v, 0);
    r.realY = octaReal(0, v, 1);
    r.realZ = octaReal(0, v, 2);
    for (int w = 0; w < 6; ++w)
      if (w / 2 != v / 2) r.neighbours[r.neighbourCount++] = &m.voronoiVertices[w];
    r.nodeIndex = v;
    // Corner a of a triangle lies on axis a, so vertex v can only appear in slot v / 2. Vertex 5
    // is looked for in slot 2 and found in four of the eight triangles.
    for (int t = 0; t < 8; ++t)
      if (octaCorner(t, v / 2) == v) r.triangles[r.triangleCount++] = &m.surftrigrid[0][t];
    for (int a = 0; a < 3; ++a) r.normal[a] = octaCoord(v, a);
    r.processed = 1;
    r.inserted = 1;
  }
}

TEST(TesselationFile, HandLaidOctahedronLoads) {
  const QByteArray file = octahedronFile();
  ASSERT_EQ(file.size(), kOctahedronFileBytes);
  TesselationModel m;
  const TesselationReadResult r = readBytes(file, m);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.numberofsurfaces, 1);
  EXPECT_EQ(m.header.ZSTACK_MIN, kZMin);
  EXPECT_EQ(m.header.ZSTACK_MAX, kZMax);
  EXPECT_EQ(m.header.xsize, 102);
  EXPECT_EQ(m.header.ysize, 82);
  EXPECT_EQ(m.header.xrange, 100);
  EXPECT_EQ(m.header.yrange, 80);
  EXPECT_EQ(m.header.nslices, 12);
  EXPECT_EQ(m.header.zReplicationFactor, 6);
  EXPECT_EQ(m.header.XSCALING, 102);
  EXPECT_EQ(m.header.YSCALING, 82);
  EXPECT_EQ(m.header.ZSCALING, 72);
  EXPECT_EQ(m.numberofsurfaces, 1);
  EXPECT_EQ(m.vertexCountPerSurface, std::vector<int>{6});
  EXPECT_EQ(m.surftrisizepart, std::vector<int>{8});
  EXPECT_EQ(m.voronoiVertexCount, 6);
  ASSERT_EQ(m.voronoiVertices.size(), 6u);
  expectOctahedron(m, 0);
  // The z limits are not among the header fields, so the load has to supply them. With no vertices
  // they stay at an inverted pair, 100000 and -100000, as the empty file test shows.
  EXPECT_EQ(m.surfacerealminz, 3.5);
  EXPECT_EQ(m.surfacerealmaxz, 7.25);
}

TEST(TesselationFile, RoundTripGivesTheSameBytesAndFields) {
  TesselationModel source;
  buildOctahedron(source);
  bool ok = false;
  const QByteArray bytes = writeModel(source, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes.size(), kOctahedronFileBytes);
  EXPECT_EQ(bytes, octahedronFile());
  TesselationModel back;
  ASSERT_TRUE(readBytes(bytes, back).ok);
  expectOctahedron(back, 0);  // work flags of the source come back cleared
}

TEST(TesselationFile, SeveralSurfacesKeepTheirOwnVertices) {
  const QByteArray file = octahedronFile(2);
  TesselationModel m;
  ASSERT_TRUE(readBytes(file, m).ok);
  EXPECT_EQ(m.voronoiVertexCount, 12);
  EXPECT_EQ(m.vertexCountPerSurface, (std::vector<int>{6, 6}));
  ASSERT_EQ(m.surftrigrid.size(), 2u);
  expectOctahedron(m, 0);
  expectOctahedron(m, 1);
  EXPECT_EQ(writeModel(m), file);  // links written as indices within their surface
}

TEST(TesselationFile, NoSurfacesLoadsAsEmpty) {
  Bytes b;
  header(b);
  b.i32(0);
  TesselationModel m;
  m.voronoiVertices.resize(3);  // replaced
  const TesselationReadResult r = readBytes(b.b, m);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(m.numberofsurfaces, 0);
  EXPECT_EQ(m.voronoiVertexCount, 0);
  EXPECT_TRUE(m.voronoiVertices.empty());
  EXPECT_TRUE(m.surftrigrid.empty());
  EXPECT_EQ(m.header.ZSCALING, 72);
  EXPECT_EQ(m.surfacerealminz, 100000.0);
  EXPECT_EQ(m.surfacerealmaxz, -100000.0);
  EXPECT_EQ(writeModel(m), b.b);  // eleven header fields and a zero count
  EXPECT_EQ(b.b.size(), 56);
}

struct BadFile {
  const char* what;
  QByteArray bytes;
  // Whether the surface count was read before the refusal. It occupies bytes 52 to 55, so a file
  // cut at 30 gives false and one cut at 58 gives true.
  bool countRead;
};

// Overwrites one int in a fresh copy. The length stays that of the good file, so a refusal stems
// from the patched value rather than from a cut.
QByteArray patched(int offset, qint32 v) {
  QByteArray f = octahedronFile();
  patchInt(f, offset, v);
  return f;
}

TEST(TesselationFile, RefusesShortAndInconsistentFiles) {
  const QByteArray good = octahedronFile();
  // One vertex claiming 20 neighbours, the file ending after nine of them:
  // big enough for the smallest vertex record, cut inside the list.
  Bytes cutList;
  header(cutList);
  cutList.i32(1).i32(1).i32(0).i32(0);
  for (int i = 0; i < 6; ++i) cutList.f64(0);
  cutList.i32(20);
  for (int i = 0; i < 9; ++i) cutList.i32(0);
  // Two doubles and nine ints put the surface count at 52, followed by the first surface's vertex
  // count at 56 and triangle count at 60. In a vertex record the stored index is at 0, the
  // neighbour count at 52, the first neighbour at 56, the triangle count at 76 and the first
  // triangle at 80; the last two offsets hold only for four neighbours. A triangle record starts
  // with its index, then its corners from 4.
  const std::vector<BadFile> cases = {
      {"empty", QByteArray(), false},
      {"cut in the header", good.left(30), false},
      {"cut in the counts", good.left(58), true},
      {"cut inside a vertex", good.left(kVertexBase + 50), true},
      {"cut inside a triangle", good.left(kTriangleBase + 30), true},
      {"last bool missing", good.left(kOctahedronFileBytes - 1), true},
      {"cut inside a neighbour list", cutList.b, true},
      {"negative surface count", patched(52, -1), true},
      {"huge surface count", patched(52, 1000000), true},
      {"negative vertex count", patched(56, -1), true},
      {"61 triangles for 6 vertices", patched(60, 61), true},
      {"one triangle more than stored", patched(60, 9), true},
      {"one vertex more than stored", patched(56, 7), true},
      {"neighbour count 21", patched(kVertexBase + 52, 21), true},
      {"neighbour count -1", patched(kVertexBase + 52, -1), true},
      {"triangle count 26", patched(kVertexBase + 2 * kVertexBytes + 76, 26), true},
      {"neighbour index 6", patched(kVertexBase + kVertexBytes + 56, 6), true},
      {"neighbour index -1", patched(kVertexBase + kVertexBytes + 56, -1), true},
      {"triangle index 8", patched(kVertexBase + 3 * kVertexBytes + 80, 8), true},
      {"corner index 6", patched(kTriangleBase + 5 * kTriangleBytes + 4, 6), true},
      {"vertex stored as 7", patched(kVertexBase + 4 * kVertexBytes, 7), true},
      {"triangle stored as 9", patched(kTriangleBase, 9), true},
      {"xrange the smallest int", patched(24, std::numeric_limits<qint32>::min()), true},
      {"yrange -1", patched(28, -1), true},
      {"xsize -1", patched(16, -1), true},
      {"nslices -5", patched(32, -5), true},
      {"a byte after the last triangle", good + QByteArray(1, '\0'), true},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    TesselationModel m;
    // Marker values that none of the files would produce, so a read that fills the model before it
    // has checked everything is noticed.
    m.numberofsurfaces = 42;
    m.voronoiVertices.resize(2);
    const TesselationReadResult r = readBytes(c.bytes, m);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.surfaceCountRead, c.countRead);
    EXPECT_EQ(m.numberofsurfaces, 42);
    EXPECT_EQ(m.voronoiVertices.size(), 2u);
  }
  TesselationModel m;
  EXPECT_TRUE(readBytes(good, m).ok);  // the unpatched file is fine
  // A list count past its capacity names the record, the count and the capacity.
  EXPECT_EQ(readBytes(patched(kVertexBase + 52, 21), m).error.toStdString(),
            "vertex record 0 has 21 neighbours (at most 20)");
  EXPECT_EQ(readBytes(patched(kVertexBase + 2 * kVertexBytes + 76, 26), m).error.toStdString(),
            "vertex record 2 has 26 triangles (at most 25)");
}

TEST(TesselationFile, WriterRefusesLinksOutsideTheSurface) {
  TesselationModel m;
  buildOctahedron(m);
  m.vertexCountPerSurface = {5};  // vertex 5 is then outside, yet linked
  bool ok = true;
  const QByteArray bytes = writeModel(m, &ok);
  EXPECT_FALSE(ok);
  // The links must be checked before output starts: a refused model leaves no partial file behind.
  EXPECT_TRUE(bytes.isEmpty());
}

// The commands of SurfaceTesselation with scripted dialogs.
class TesselationCommands : public testing::Test {
 protected:
  // The application object has to exist before the tesselation is built. A failed assertion here
  // keeps the test body from running, so st is not used while null.
  void SetUp() override {
    ensureQtApp();
    ASSERT_TRUE(dir.isValid());
    st = std::make_unique<SurfaceTesselation>("", 0, "", 0, 0, 0, 0, 0);
  }
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
  // The file is closed when f goes out of scope, so its content is complete on return. A failed
  // assertion leaves only this helper, not the calling test.
  void writeFile(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Members are destroyed in reverse order: st goes first, and the directory with its files last.
  QTemporaryDir dir;
  std::ostringstream log;
  std::unique_ptr<SurfaceTesselation> st;
};

TEST_F(TesselationCommands, OpenLoadsTheChosenFile) {
  writeFile(path("octa.tes"), octahedronFile());
  quorvel::ScriptedPrompts prompts;
  prompts.answer(path("octa.tes"));
  quorvel::ScopedPrompts scope(prompts);
  {
    quorvel::ScopedLogCapture capture(log);
    st->openSurfaceTesselation("ignored.tes");
  }
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].kind, "open");
  EXPECT_EQ(prompts.calls[0].title, "Open Surface Tesselation ");
  // The dialog starts in the current directory; the name passed to the command does not appear in
  // it.
  EXPECT_EQ(prompts.calls[0].text, QDir::currentPath());
  EXPECT_EQ(log.str(), "loading numberofsurfaces=1\nsecond run:\n");
  EXPECT_EQ(st->xsize, 102);
  EXPECT_EQ(st->ysize, 82);
  EXPECT_EQ(st->xrange, 100);
  EXPECT_EQ(st->yrange, 80);
  EXPECT_EQ(st->nslices, 12);
  EXPECT_EQ(st->zReplicationFactor, 6);
  EXPECT_EQ(st->XSCALING, 102);
  EXPECT_EQ(st->YSCALING, 82);
  EXPECT_EQ(st->ZSCALING, 72);
  EXPECT_EQ(st->ZSTACK_MIN, kZMin);
  EXPECT_EQ(st->ZSTACK_MAX, kZMax);
  EXPECT_EQ(st->numberofsurfaces, 1);
  EXPECT_EQ(st->voronoiVertexCount, 6);
  EXPECT_EQ(st->vertexCountPerSurface[0], 6);
  EXPECT_EQ(st->surftrisizepart[0], 8);
  EXPECT_EQ(st->surfacerealminz, 3.5);
  EXPECT_EQ(st->surfacerealmaxz, 7.25);
  // The links point into the object's own arrays.
  EXPECT_EQ(st->surftrigrid[0][3].corners[1], &st->voronoiVertices[octaCorner(3, 1)]);
  EXPECT_EQ(st->voronoiVertices[4].triangles[0]->corners[2], &st->voronoiVertices[4]);
}

TEST_F(TesselationCommands, ABadFileChangesNothing) {
  writeFile(path("good.tes"), octahedronFile());
  writeFile(path("cut.tes"), octahedronFile().left(kTriangleBase + 30));
  quorvel::ScriptedPrompts prompts;
  prompts.answer(path("good.tes")).answer(path("cut.tes")).answer(path("missing.tes"));
  quorvel::ScopedPrompts scope(prompts);
  st->openSurfaceTesselation("");
  // Differs from the 102 in both files, so a refused load that still copied its header would show.
  st->xsize = 500;  // a stack loaded since
  // Comparing the address later also catches a reload that swaps in an equal array, which would
  // break pointers held into the old one.
  const TesselationVertex* vertices = st->voronoiVertices.data();
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      st->openSurfaceTesselation("");
    }
    const std::string text = out.str();
    // The first attempt reads the cut file, whose surface count precedes the cut, so the loading
    // line appears before the refusal. The second cannot open its file and logs one line. A match
    // of rfind at position 0 means the text starts with that string.
    if (attempt == 0) {
      EXPECT_EQ(text.rfind("loading numberofsurfaces=1\n", 0), 0u) << text;
      EXPECT_NE(text.find("cut.tes not loaded: the file is too short"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.rfind("could not open surface tesselation file ", 0), 0u) << text;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), attempt == 0 ? 2 : 1);
    EXPECT_EQ(text.find("second run:"), std::string::npos);
    EXPECT_EQ(st->xsize, 500);
    EXPECT_EQ(st->voronoiVertices.data(), vertices);
    EXPECT_EQ(st->numberofsurfaces, 1);
    EXPECT_EQ(st->surftrisizepart[0], 8);
  }
}

// A negative extent would reach the track analysis, which subtracts from it:
// refused with one line, the loaded surface and its extents kept.
TEST_F(TesselationCommands, ANegativeExtentIsRefusedInOneLine) {
  QByteArray bad = octahedronFile();
  // Offset 24 is xrange, the third int after the two doubles.
  patchInt(bad, 24, std::numeric_limits<qint32>::min());
  writeFile(path("good.tes"), octahedronFile());
  writeFile(path("bad.tes"), bad);
  quorvel::ScriptedPrompts prompts;
  prompts.answer(path("good.tes")).answer(path("bad.tes"));
  quorvel::ScopedPrompts scope(prompts);
  st->openSurfaceTesselation("");
  {
    quorvel::ScopedLogCapture capture(log);
    st->openSurfaceTesselation("");
  }
  EXPECT_EQ(log.str(), "loading numberofsurfaces=1\nsurface tesselation file " +
                           path("bad.tes").toStdString() +
                           " not loaded: negative extent xrange=-2147483648; nothing changed\n");
  EXPECT_EQ(st->xrange, 100);
  EXPECT_EQ(st->yrange, 80);
  EXPECT_EQ(st->voronoiVertexCount, 6);
}

TEST_F(TesselationCommands, CancelledDialogsDoNothing) {
  quorvel::ScriptedPrompts prompts;
  // One cancel for the open dialog and one for the save dialog. The name "x" must not serve as a
  // fallback path.
  prompts.cancel().cancel();
  quorvel::ScopedPrompts scope(prompts);
  {
    quorvel::ScopedLogCapture capture(log);
    st->openSurfaceTesselation("x");
    st->saveSurfaceTesselation("x");
  }
  EXPECT_EQ(log.str(), "");
  ASSERT_EQ(prompts.calls.size(), 2u);
  EXPECT_EQ(prompts.calls[1].kind, "save");
  EXPECT_EQ(prompts.calls[1].title, "Save Surface Tesselation ");
}

TEST_F(TesselationCommands, SaveWritesTheFileAndReportsFailure) {
  writeFile(path("octa.tes"), octahedronFile());
  quorvel::ScriptedPrompts prompts;
  // The answers serve one open and two saves; the last path lies in a directory that does not
  // exist, so the file cannot be created.
  prompts.answer(path("octa.tes")).answer(path("copy.tes")).answer(path("no/such/dir/copy.tes"));
  quorvel::ScopedPrompts scope(prompts);
  st->openSurfaceTesselation("");
  {
    quorvel::ScopedLogCapture capture(log);
    st->saveSurfaceTesselation("");
  }
  EXPECT_EQ(log.str(), "saving numberofsurfaces=1\n");
  QFile copy(path("copy.tes"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // Opening and saving through the object has to reproduce the input byte for byte.
  EXPECT_EQ(copy.readAll(), octahedronFile());

  std::ostringstream failure;
  {
    quorvel::ScopedLogCapture capture(failure);
    st->saveSurfaceTesselation("");
  }
  EXPECT_EQ(failure.str().rfind("could not create surface tesselation file ", 0), 0u)
      << failure.str();
}

TEST_F(TesselationCommands, SaveWithoutSurfacesWritesTheHeaderOnly) {
  st->xsize = 7;
  st->ZSCALING = 9;
  quorvel::ScriptedPrompts prompts;
  prompts.answer(path("empty.tes"));
  quorvel::ScopedPrompts scope(prompts);
  {
    quorvel::ScopedLogCapture capture(log);
    st->saveSurfaceTesselation("");
  }
  EXPECT_EQ(log.str(), "saving numberofsurfaces=0\n");
  Bytes b;
  // Fields in file order: both stack limits, xsize 7, four zeros, the replication factor 6 that a
  // new object already holds, two zeros, ZSCALING 9, and the surface count 0.
  b.f64(0).f64(0).i32(7).i32(0).i32(0).i32(0).i32(0).i32(6).i32(0).i32(0).i32(9).i32(0);
  QFile f(path("empty.tes"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), b.b);
}

}  // namespace
