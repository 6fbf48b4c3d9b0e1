// Surface grid files laid out by hand, byte by byte (big-endian), and read
// by the two loaders from the working directory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "support/file_helpers.h"

namespace {

// Collects the bytes of a test file. Each call appends and returns the object, so a record reads
// as one chain. The bytes are shifted out of the integer value, most significant first, so the
// result does not depend on the byte order of the machine.
class BeBytes {
 public:
  // The cast to unsigned keeps the shifts well defined for negative values: -3 becomes ff ff ff
  // fd.
  BeBytes& i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 3; k >= 0; --k) bytes_.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    return *this;
  }
  // The bit pattern is copied, not the value converted: 1.0 becomes 3f f0 and six zero bytes.
  BeBytes& f64(double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (int k = 7; k >= 0; --k) bytes_.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    return *this;
  }
  QByteArray bytes() const { return QByteArray(bytes_.data(), static_cast<int>(bytes_.size())); }
  // Drops bytes from the end, so cut(1) on a complete file leaves its last double one byte short.
  QByteArray cut(int drop) const { return bytes().left(static_cast<int>(bytes_.size()) - drop); }

 private:
  std::vector<char> bytes_;
};

// Counts what the grid asks of its host. Every call but the dual grid action lands in `other`, so
// a test can require that a load enabled that action and did nothing else.
struct Host : quorvel::GridHost {
  int dualEnabled = 0;
  int other = 0;
  void enableGridAction(quorvel::GridAction a) override {
    (a == quorvel::GridAction::GenerateDualVoronoiGrid ? dualEnabled : other)++;
  }
  void setGridPresent(bool) override { ++other; }
  void setTetragridPresent(bool) override { ++other; }
};

// Vertex record: index, position, neighbours, unused int32, triangles, normal.
void vertex(BeBytes& b, int index, double x, double y, double z, std::vector<int> nb,
            std::vector<int> tris, double nz = 1.0) {
  // The count is taken from the list itself, so count and list agree; a bad file has to be bad in
  // its values or in its header.
  b.i32(index).f64(x).f64(y).f64(z).i32(static_cast<int>(nb.size()));
  for (int k : nb) b.i32(k);
  // A reader that took this filler for the triangle count would get a negative number and not a
  // plausible one.
  b.i32(-12345).i32(static_cast<int>(tris.size()));
  for (int k : tris) b.i32(k);
  b.f64(0).f64(0).f64(nz);
}

// Writes index, three corners, normal (0, 0, 1) and centroid (0.25, 0.5, cz), 64 bytes in all. The
// corners are positions in the surface's vertex list.
void triangle(BeBytes& b, int index, int c0, int c1, int c2, double cz = 0.0) {
  b.i32(index).i32(c0).i32(c1).i32(c2).f64(0).f64(0).f64(1).f64(0.25).f64(0.5).f64(cz);
}

// One surface: three mutually neighbouring vertices and one triangle.
BeBytes oneTriangle(int storedSurfaceCount = 1, double shift = 0.0) {
  BeBytes b;
  // The header is the surface count, then the vertex counts, then the triangle counts.
  // `storedSurfaceCount` changes only the first number; the rest still describes one surface.
  b.i32(storedSurfaceCount).i32(3).i32(1);
  vertex(b, 0, 0 + shift, 0, 0, {1, 2}, {0});
  vertex(b, 1, 1 + shift, 0, 0, {2, 0}, {0});
  vertex(b, 2, 0 + shift, 1, 0, {0, 1}, {0});
  // The stored index 7 differs from the triangle's position 0, which is what the vertices name.
  triangle(b, 7, 0, 1, 2);
  return b;
}

// The loaders take no path and open fixed names in the working directory, so each test runs inside
// its own temporary directory.
class SurfaceGridFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
  }
  // Runs before the fixture's members are destroyed, so the process has left the directory when
  // `dir` removes it.
  void TearDown() override { QDir::setCurrent(previous); }
  void put(const char* name, const QByteArray& bytes) { ASSERT_TRUE(writeFileBytes(name, bytes)); }
  // Runs one loader and returns just what that call logged, since the capture lives no longer than
  // the call.
  std::string load(VoronoiGrid& g, bool two = false) {
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    if (two) {
      g.loadTwoSurfaceGrids();
    } else {
      g.loadSurfaceGrid();
    }
    return out.str();
  }
  QTemporaryDir dir;
  QString previous;
  Host host;
};

TEST_F(SurfaceGridFiles, OneTriangleLoadsWithPointersIntoItsSurface) {
  put("tcell_surfgrid40it.dat", oneTriangle().bytes());
  VoronoiGrid g(&host);
  EXPECT_EQ(load(g), "loading numberofsurfaces=1\nsuvosizepart[0]=3\n");
  ASSERT_EQ(g.NumberOfSurfaces, 1);
  EXPECT_EQ(g.suvosize, 3);
  EXPECT_EQ(g.suvosizepart[0], 3);
  EXPECT_EQ(g.surftrisizepart[0], 1);
  EXPECT_EQ(quorvel::recordCount(g.surftrigrid[0]), 30);  // room for 10 per vertex
  const Vertexx* v = g.suvoVertex[0];
  EXPECT_EQ(v[1].x, 1.0);
  ASSERT_EQ(v[1].numnb, 2);
  // The file lists neighbours 2 and 0 for vertex 1; they become pointers in that same order.
  EXPECT_EQ(v[1].nb[0], &v[2]);
  EXPECT_EQ(v[1].nb[1], &v[0]);
  ASSERT_EQ(v[2].numTriangles, 1);
  EXPECT_EQ(v[2].triangles[0], &g.surftrigrid[0][0]);
  EXPECT_EQ(v[0].normal[2], 1.0);
  const SurfTri& t = g.surftrigrid[0][0];
  EXPECT_EQ(t.index, 7);
  EXPECT_EQ(t.corners[0], &v[0]);
  EXPECT_EQ(t.corners[2], &v[2]);
  EXPECT_EQ(t.normal[2], 1.0);
  EXPECT_EQ(t.centroid[0], 0.25);
  EXPECT_EQ(t.centroid[1], 0.5);
  EXPECT_EQ(host.dualEnabled, 1);
  EXPECT_EQ(host.other, 0);
}

TEST_F(SurfaceGridFiles, VerticesOfAllSurfacesComeBeforeTheTriangles) {
  BeBytes b;
  // Two surfaces, with 3 and 4 vertices, then 1 and 0 triangles.
  b.i32(2).i32(3).i32(4).i32(1).i32(0);
  vertex(b, 0, 0, 0, 0, {1}, {0});
  vertex(b, 1, 1, 0, 0, {0}, {0});
  vertex(b, 2, 0, 1, 0, {}, {0});
  // The stored indices run from 10 to 13 but neighbours are positions within the surface: the last
  // vertex, index 13, names (3 + 1) % 4 = 0.
  for (int i = 0; i < 4; ++i) vertex(b, 10 + i, 5, 5, i, {(i + 1) % 4}, {});
  triangle(b, 0, 2, 1, 0, 9.0);
  put("tcell_surfgrid40it.dat", b.bytes());
  VoronoiGrid g(&host);
  EXPECT_EQ(load(g), "loading numberofsurfaces=2\nsuvosizepart[0]=3\nsuvosizepart[1]=4\n");
  ASSERT_EQ(g.NumberOfSurfaces, 2);
  // `suvosize` is the first surface's count, not the total of 7.
  EXPECT_EQ(g.suvosize, 3);
  EXPECT_EQ(g.surftrisizepart[1], 0);
  EXPECT_EQ(g.suvoVertex[1][3].index, 13);
  EXPECT_EQ(g.suvoVertex[1][3].nb[0], &g.suvoVertex[1][0]);
  EXPECT_EQ(g.surftrigrid[0][0].corners[0], &g.suvoVertex[0][2]);
  EXPECT_EQ(g.surftrigrid[0][0].centroid[2], 9.0);
}

TEST_F(SurfaceGridFiles, TwoFilesAlwaysGiveTwoSurfaces) {
  // The stored surface counts 7 and 0 must have no effect: each file supplies one surface, in the
  // order T, then B. The shift of 10 tells them apart, as vertex 1 lies at x = 1 in one and x = 11
  // in the other.
  put("1Tcell_1000_hom.dat", oneTriangle(7).bytes());
  put("1Bcell_high_hom.dat", oneTriangle(0, 10.0).bytes());
  VoronoiGrid g(&host);
  EXPECT_EQ(load(g, true), "loading numberofsurfaces=2\nsuvosizepart[0]=3\nsuvosizepart[1]=3\n");
  ASSERT_EQ(g.NumberOfSurfaces, 2);
  EXPECT_EQ(g.suvoVertex[0][1].x, 1.0);
  EXPECT_EQ(g.suvoVertex[1][1].x, 11.0);
  EXPECT_EQ(g.surftrigrid[1][0].corners[1], &g.suvoVertex[1][1]);
  EXPECT_EQ(host.dualEnabled, 1);
}

TEST_F(SurfaceGridFiles, BadFilesLeaveTheLoadedSurfacesAndSayWhy) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  BeBytes manyNb;
  manyNb.i32(1).i32(1).i32(0);
  // All 21 entries name the valid vertex 0, so only their number is wrong.
  vertex(manyNb, 0, 0, 0, 0, std::vector<int>(21, 0), {});
  BeBytes farNb;
  farNb.i32(1).i32(2).i32(0);
  // With two vertices the valid positions are 0 and 1, so 2 is the first one outside.
  vertex(farNb, 0, 0, 0, 0, {2}, {});
  vertex(farNb, 1, 0, 0, 0, {}, {});
  BeBytes farCorner;
  farCorner.i32(1).i32(1).i32(1);
  vertex(farCorner, 0, 0, 0, 0, {}, {0});
  triangle(farCorner, 0, 0, 0, 1);
  BeBytes farTriangle;
  farTriangle.i32(1).i32(1).i32(1);
  vertex(farTriangle, 0, 0, 0, 0, {}, {1});
  triangle(farTriangle, 0, 0, 0, 0);
  BeBytes tooManyTriangles;
  // One vertex gives room for 10 triangles, so 11 is the smallest count that must be refused.
  tooManyTriangles.i32(1).i32(1).i32(11);
  vertex(tooManyTriangles, 0, 0, 0, 0, {}, {});
  for (int k = 0; k < 11; ++k) triangle(tooManyTriangles, k, 0, 0, 0);
  const std::vector<Case> cases = {
      {"truncated", oneTriangle().cut(1), "the file ends early"},
      {"two bytes after the last triangle", oneTriangle().bytes() + QByteArray(2, '\0'),
       "the file holds 2 bytes after its last record"},
      {"empty", QByteArray(), "the file ends early"},
      {"no surfaces", BeBytes().i32(0).bytes(), "the surface count 0 is out of range"},
      {"huge surface count", BeBytes().i32(1 << 30).i32(1).i32(1).bytes(),
       "the surface count 1073741824 is out of range"},
      {"negative vertex count", BeBytes().i32(1).i32(-3).i32(0).bytes(),
       "a vertex count is negative"},
      {"vertex count beyond the bytes", BeBytes().i32(1).i32(1 << 29).i32(0).bytes(),
       "the file ends early"},
      {"21 neighbours", manyNb.bytes(),
       "a vertex has more than 20 neighbours, or the file ends early"},
      {"neighbour outside", farNb.bytes(), "a vertex names a neighbour outside its surface"},
      {"corner outside", farCorner.bytes(), "a triangle names a corner outside its surface"},
      {"triangle outside", farTriangle.bytes(), "a vertex names a triangle outside its surface"},
      {"11 triangles on one vertex", tooManyTriangles.bytes(),
       "surface 0 has 11 triangles, more than 10 per vertex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh grid with a good load, so there are known surfaces to keep.
    put("tcell_surfgrid40it.dat", oneTriangle().bytes());
    VoronoiGrid g(&host);
    load(g);
    // Comparing the address shows that the same array stayed in place, not an equal copy.
    const Vertexx* before = g.suvoVertex[0];
    put("tcell_surfgrid40it.dat", c.bytes);
    // The good load has already raised the counter.
    host.dualEnabled = 0;
    EXPECT_EQ(load(g),
              std::string("Cannot load the surface grid file \"tcell_surfgrid40it.dat\": ") +
                  c.message + "; the current surfaces are kept.\n");
    EXPECT_EQ(host.dualEnabled, 0);
    EXPECT_EQ(g.NumberOfSurfaces, 1);
    EXPECT_EQ(g.suvoVertex[0], before);
    EXPECT_EQ(g.suvosizepart[0], 3);
  }
}

TEST_F(SurfaceGridFiles, MissingFilesAreReported) {
  VoronoiGrid g(&host);
  EXPECT_EQ(load(g),
            "Cannot open the surface grid file \"tcell_surfgrid40it.dat\"; the current "
            "surfaces are kept.\n");
  // Only the first of the two files exists now, so the message must name the second, and the
  // readable one must not be installed alone.
  put("1Tcell_1000_hom.dat", oneTriangle().bytes());
  EXPECT_EQ(load(g, true),
            "Cannot open the surface grid file \"1Bcell_high_hom.dat\"; the current "
            "surfaces are kept.\n");
  EXPECT_EQ(g.suvoVertex, nullptr);
  EXPECT_EQ(g.NumberOfSurfaces, 1);
  EXPECT_EQ(host.dualEnabled, 0);
}

TEST_F(SurfaceGridFiles, ASecondLoadReplacesTheFirstAndDropsLinksToIt) {
  put("tcell_surfgrid40it.dat", oneTriangle().bytes());
  VoronoiGrid g(&host);
  load(g);
  g.voroVertex = quorvel::allocateRecords<Vertexx>(2);
  g.vorosize = 2;
  g.voroVertex[0].surfaceLink = &g.suvoVertex[0][1];
  Vertexx other;
  // A vertex outside the surface grid; the link to it must survive while the link into the
  // replaced surface is cleared.
  g.voroVertex[1].surfaceLink = &other;
  // Taken after the volume vertices are allocated, so equality after the reload means the first
  // surface's records were released.
  const std::size_t afterFirst = quorvel::recordMemoryInUse();
  load(g);
  EXPECT_EQ(quorvel::recordMemoryInUse(), afterFirst);
  EXPECT_EQ(g.voroVertex[0].surfaceLink, nullptr);
  EXPECT_EQ(g.voroVertex[1].surfaceLink, &other);
  EXPECT_EQ(g.surftrigrid[0][0].corners[1], &g.suvoVertex[0][1]);
}

}  // namespace
