// Writes the seed corpus of the fuzz targets, one directory per reader under
// the directory given: files the program's own writers produce where it has
// them (label information, surface tesselation, grid and tetra files, slice
// images), and files laid out from their formats where outside tools write
// them (cell tracks, surface grids, simulation results). The qhull seeds are
// the output of "rbox | qvoronoi o" (see tools/run_fuzz.sh).
// Usage: quorvel_fuzz_seeds CORPUS_DIR EXAMPLE_SLICE_PNG
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "segmentation/files/label_files.h"
#include "segmentation/tesselation/tesselation_file.h"

namespace {

// Builds small sample inputs for the readers and stores them below root, which main makes absolute
// before it changes the working directory. Some builders fill records and hand them to the
// program's own writers, others stream the fields one by one. Most results go through save; the
// grids are written by savevoro, and their tetra files are then moved to a directory of their own.
// A failed write ends the program with a nonzero status.
QString root;

// Creates the reader's directory on the way, so the path returned can be opened for writing at
// once.
QString seedPath(const char* reader, const char* name) {
  QDir(root).mkpath(reader);
  return QStringLiteral("%1/%2/%3").arg(root, reader, name);
}

void save(const char* reader, const char* name, const QByteArray& bytes) {
  QFile f(seedPath(reader, name));
  // A short write counts as a failure too, so a truncated seed does not pass unnoticed.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s/%s\n", reader, name);
    std::exit(1);
  }
}

// Big-endian bytes through the toolkit's data stream.
template <class F>
QByteArray streamed(F&& fill) {
  QByteArray bytes;
  // At the stream's default settings a qint32 takes four bytes and a double eight, so callers cast
  // their integers to fix the width.
  QDataStream s(&bytes, QIODevice::WriteOnly);
  fill(s);
  return bytes;
}

void labelInfo() {
  // The size 0 at index 2 places an empty label between two used ones.
  const std::vector<int> sizes = {7000, 120, 0, 45};
  const std::vector<std::array<int, 3>> centroids = {{1, 2, 3}, {10, 12, 2}, {4, 4, 1}, {15, 3, 5}};
  const std::vector<unsigned char> interfacing = {0, 1, 0, 0};
  const std::vector<int> areas = {0, 14, 0, 0};
  // Both files use the same four-entry arrays; only the count differs.
  for (int count : {4, 1}) {
    quorvel::GreenLabelArrays a;
    a.count = count;
    a.sizes = &sizes;
    a.centroids = &centroids;
    a.interfacing = &interfacing;
    a.interfaceArea = &areas;
    save("label_info", count == 4 ? "three_labels.dat" : "background_only.dat",
         quorvel::labelInfoBytes(a));
  }
}

// An octahedron per surface around the middle of a 20 x 20 x 10 volume.
void tesselation() {
  for (int surfaces : {1, 2}) {
    TesselationModel m;
    TesselationHeader& h = m.header;
    h.ZSTACK_MIN = 0.0;
    h.ZSTACK_MAX = 1.0;
    h.xsize = h.ysize = 22;
    h.xrange = h.yrange = 20;
    h.nslices = 10;
    h.zReplicationFactor = 2;
    h.XSCALING = h.YSCALING = 22;
    h.ZSCALING = 20;
    m.numberofsurfaces = surfaces;
    m.vertexCountPerSurface.assign(surfaces, 6);
    m.surftrisizepart.assign(surfaces, 8);
    // Sized once, before any linking: neighbours and corners are raw pointers into this vector,
    // and a later resize would leave them dangling.
    m.voronoiVertices.resize(6 * surfaces);
    m.voronoiVertexCount = 6 * surfaces;
    // Sixty slots are allocated per surface, but surftrisizepart gives the number in use, 8.
    m.surftrigrid.assign(surfaces, std::vector<TesselationTriangle>(60));
    for (int s = 0; s < surfaces; ++s) {
      TesselationVertex* v = &m.voronoiVertices[6 * s];
      const double r = 0.2 + 0.1 * s;
      for (int i = 0; i < 6; ++i) {
        TesselationVertex& p = v[i];
        p.index = 6 * s + i;
        // Vertex i lies on axis i / 2, on the positive side when i is even. For r = 0.2, vertex 3
        // is on the negative y side at (0.5, 0.3, 0.5).
        const double sign = i % 2 ? -1.0 : 1.0;
        double* c[3] = {&p.x, &p.y, &p.z};
        p.x = p.y = p.z = 0.5;
        *c[i / 2] += sign * r;
        p.normal[i / 2] = sign;
        p.realX = p.x * 10;
        p.realY = p.y * 10;
        p.realZ = p.z * 5;
        // Links the four vertices on the other two axes, leaving out the vertex itself and its
        // opposite: vertex 0 gets 2, 3, 4 and 5.
        for (int w = 0; w < 6; ++w)
          if (w / 2 != i / 2) p.neighbours[p.neighbourCount++] = &v[w];
        p.nodeIndex = i;
      }
      for (int t = 0; t < 8; ++t) {
        TesselationTriangle& tri = m.surftrigrid[s][t];
        tri.index = t;
        // Gives a mix of both flags: triangles 0, 3 and 6 are not interior, the other five are.
        tri.interior = t % 3 != 0;
        for (int a = 0; a < 3; ++a) {
          // Bit a of t picks the side on axis a, so the eight values cover the eight octants. For
          // t = 5 the corners are 1, 2 and 5: negative x, positive y, negative z.
          TesselationVertex* corner = &v[2 * a + ((t >> a) & 1)];
          tri.corners[a] = corner;
          // Linked from both ends; each vertex ends up with four triangles.
          corner->triangles[corner->triangleCount++] = &tri;
          tri.normal[a] = (((t >> a) & 1) ? -1.0 : 1.0) / std::sqrt(3.0);
        }
        // Needs all three corners, hence a loop of its own. On each axis only one corner has a
        // nonzero normal, so the centroid is 0.5 plus or minus r / 3; for r = 0.2 that is about
        // 0.567 or 0.433.
        for (int a = 0; a < 3; ++a)
          tri.centroid[a] =
              (tri.corners[0]->normal[a] + tri.corners[1]->normal[a] + tri.corners[2]->normal[a]) *
                  r / 3.0 +
              0.5;
      }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!writeSurfaceTesselation(buffer, m, &error)) {
      std::cerr << "tesselation: " << error.toStdString() << "\n";
      std::exit(1);
    }
    save("tesselation", surfaces == 1 ? "octahedron.tes" : "two_octahedra.tes", buffer.data());
  }
}

void cellTracks() {
  // Twelve lines, four steps for each of three ids; the first reads "Track 1 0 4.5 5 1.5".
  std::ostringstream t;
  for (int id = 1; id <= 3; ++id)
    for (int step = 0; step < 4; ++step)
      t << "Track " << id << " " << step << " " << 3.5 + id + 0.5 * step << " " << 4.0 + id << " "
        << 1.5 + 0.25 * step << "\n";
  save("cell_tracks", "three_tracks.txt", QByteArray::fromStdString(t.str()));
  // Covers id 0, a gap in the ids and a track that begins at step 1 instead of 0.
  save("cell_tracks", "with_background.txt",
       QByteArray("Spot 0 0 2.0 2.0 1.0\nSpot 2 1 5.5 6.0 2.5\nSpot 2 2 6.0 6.5 2.5\n"));
}

void pngSlices(const QString& example) {
  const QImage slice(example);
  if (slice.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(example));
    std::exit(1);
  }
  // Smaller copies keep each run short; the pixels are the example's.
  for (int width : {24, 48}) {
    // The height follows from the width, so the proportions of the example are kept.
    const QImage small = slice.scaledToWidth(width, Qt::FastTransformation);
    if (!small.save(seedPath("png_slices", width == 24 ? "slice_24.png" : "slice_48.png"), "PNG"))
      std::exit(1);
  }
}

// Ignores the grid's notifications, so that a grid can be generated without a window.
class QuietHost : public quorvel::GridHost {
 public:
  void enableGridAction(quorvel::GridAction) override {}
  void setGridPresent(bool) override {}
  void setTetragridPresent(bool) override {}
};

// A small generated sphere grid with its tetrahedra: the grid and tetra
// seeds, and the fixed grid of the tetra and simulation targets.
void gridAndTetra() {
  // The clock and the random numbers are fixed before generation, so that repeated runs start from
  // the same state.
  quorvel::setGridSeedClock([] { return 12345u; });
  quorvel::seedRandom15(1);
  QuietHost host;
  VoronoiGrid grid(&host);
  grid.NumberOfElementsInCube = 12;
  grid.generateSphericalGrid();
  // Must precede the save, which writes the tetrahedra to the file moved below.
  grid.computeDualTetraGrid();
  QString name = seedPath("grid", "sphere");
  if (!grid.savevoro(name)) std::exit(1);
  QDir().mkpath(QStringLiteral("%1/tetra").arg(root));
  // QFile::rename does not replace an existing file, so one from an earlier run has to go first.
  QFile::remove(seedPath("tetra", "sphere.tetra"));
  // savevoro changes the string it is given: name now refers to the tetra file, so this moves that
  // file and leaves the grid in place.
  if (!QFile::rename(name, seedPath("tetra", "sphere.tetra"))) std::exit(1);
  std::cout << "sphere grid: " << grid.vorosize << " sites, " << grid.NumberOfSurfaces
            << " surfaces, " << grid.tetrasize << " tetrahedra\n";
}

// Three sites, surface 0 of one vertex, surface 1 of three, one tetrahedron:
// a grid small enough for many runs a second.
void threeSites() {
  using quorvel::allocateRecords;
  VoronoiGrid g(nullptr);
  g.vorosize = 3;
  g.voroVertex = allocateRecords<Vertexx>(3);
  const double pos[3][3] = {{0.5, 0, 0}, {0, 0.2, 0}, {0.2, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    Vertexx& v = g.voroVertex[k];
    v.index = k;
    v.x = pos[k][0];
    v.y = pos[k][1];
    v.z = pos[k][2];
    v.subdomain = static_cast<std::int16_t>(k % 2);
    v.volume = 1.0 + k;
    // Links the sites in a ring, 0 to 1 to 2 to 0, with one neighbour each.
    v.nb[v.numnb++] = &g.voroVertex[(k + 1) % 3];
  }
  g.NumberOfSurfaces = 2;
  g.suvosizepart = allocateRecords<int>(2);
  g.surfdualsizepart = allocateRecords<int>(2);
  g.surfinterfacesizepart = allocateRecords<int>(2);
  g.suvosizepart[0] = 1;
  g.suvosizepart[1] = 3;
  g.suvoVertex = allocateRecords<Vertexx*>(2);
  g.suvoVertex[0] = allocateRecords<Vertexx>(1);
  g.suvoVertex[0][0].y = 3;
  g.suvoVertex[1] = allocateRecords<Vertexx>(3);
  for (int k = 0; k < 3; ++k) {
    Vertexx& v = g.suvoVertex[1][k];
    v.index = k;
    v.x = 0.1 * k;
    v.y = 0.95 + 0.02 * k;
    v.volume = 0.5;
  }
  g.tetragrid = allocateRecords<Tetra>(1);
  g.tetrasize = 1;
  // Four corners from three sites: 0, 1, 2 and 0 again, so the tetrahedron is degenerate but its
  // links are valid.
  for (int k = 0; k < 4; ++k) g.tetragrid[0].sites[k] = &g.voroVertex[k % 3];
  // Set by hand because computeDualTetraGrid is not run here, while the rename below needs a tetra
  // file to have been written.
  g.tetragridPresent = true;
  QString name = seedPath("grid", "three_sites");
  if (!g.savevoro(name)) std::exit(1);
  QFile::remove(seedPath("tetra", "three_sites.tetra"));
  if (!QFile::rename(name, seedPath("tetra", "three_sites.tetra"))) std::exit(1);
}

// Surface grids laid out from their format: one triangle, and an octahedron.
void surfaceGrid() {
  save("surface_grid", "one_triangle.dat", streamed([](QDataStream& s) {
         // The header holds the numbers of surfaces, vertices and triangles.
         s << qint32(1) << qint32(3) << qint32(1);
         const double p[3][2] = {{0, 0}, {1, 0}, {0, 1}};
         for (int i = 0; i < 3; ++i) {
           // A vertex is its index, position, neighbour count and neighbours, then a 0, the
           // triangle count, the triangle indices and the normal. The counts must match the lists,
           // as nothing else separates the fields.
           s << qint32(i) << p[i][0] << p[i][1] << 0.0 << qint32(2);
           for (int j = 0; j < 3; ++j)
             if (j != i) s << qint32(j);
           s << qint32(0) << qint32(1) << qint32(0) << 0.0 << 0.0 << 1.0;
         }
         // The triangle follows as index, three corners, normal and centroid.
         s << qint32(0) << qint32(0) << qint32(1) << qint32(2) << 0.0 << 0.0 << 1.0 << 1.0 / 3
           << 1.0 / 3 << 0.0;
       }));
  save("surface_grid", "octahedron.dat", streamed([](QDataStream& s) {
         s << qint32(1) << qint32(6) << qint32(8);
         // The same numbering as in tesselation, centred on the origin: vertex 3 is (0, -0.5, 0).
         auto coord = [](int v, int a) { return v / 2 == a ? (v % 2 ? -0.5 : 0.5) : 0.0; };
         auto corner = [](int t, int a) { return 2 * a + ((t >> a) & 1); };
         for (int v = 0; v < 6; ++v) {
           s << qint32(v) << coord(v, 0) << coord(v, 1) << coord(v, 2) << qint32(4);
           for (int w = 0; w < 6; ++w)
             if (w / 2 != v / 2) s << qint32(w);
           s << qint32(0) << qint32(4);
           // Writes exactly the four triangles announced: for vertex 3 those with bit 1 set, 2, 3,
           // 6 and 7.
           for (int t = 0; t < 8; ++t)
             if (corner(t, v / 2) == v) s << qint32(t);
           // Doubling the coordinates of 0.5 gives a normal of unit length.
           s << 2 * coord(v, 0) << 2 * coord(v, 1) << 2 * coord(v, 2);
         }
         for (int t = 0; t < 8; ++t) {
           s << qint32(t) << qint32(corner(t, 0)) << qint32(corner(t, 1)) << qint32(corner(t, 2));
           for (int a = 0; a < 3; ++a) s << (((t >> a) & 1) ? -1.0 : 1.0) / std::sqrt(3.0);
           for (int a = 0; a < 3; ++a) s << (((t >> a) & 1) ? -0.5 : 0.5) / 3.0;
         }
       }));
}

void simulation() {
  save("simulation", "three_steps.dat", streamed([](QDataStream& s) {
         // Each step is a time, twelve pairs of element number and value, and a closing -1, which
         // no element number can equal: 26 doubles, or 208 bytes.
         for (int step = 0; step < 3; ++step) {
           s << 0.5 * step;
           for (int e = 0; e < 12; ++e) s << double(e) << 0.1 * (e + step);
           s << -1.0;
         }
       }));
  // The second step breaks off after element number 4, without its value or the closing -1.
  save("simulation", "cut_inside_a_step.dat",
       streamed([](QDataStream& s) { s << 0.0 << 3.0 << 1.25 << -1.0 << 1.0 << 4.0; }));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR EXAMPLE_SLICE_PNG\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Both paths are made absolute before setCurrent below; a relative one would otherwise resolve
  // inside the temporary directory.
  root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString example = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  // The grid generation leaves its R vectors in the working directory.
  QTemporaryDir work;
  QDir::setCurrent(work.path());
  std::ostringstream quiet;
  quorvel::ScopedLogCapture capture(quiet);
  labelInfo();
  tesselation();
  cellTracks();
  pngSlices(example);
  gridAndTetra();
  threeSites();
  surfaceGrid();
  simulation();
  return 0;
}
