/*
 * Reads surface grid files into a plain model of counts and positions, then turns that model into
 * the grid's linked vertex and triangle rows. The decoder checks each count and position first, so
 * the installing step can turn positions into pointers without checks of its own. Both steps work
 * on separate data and hand it over at the end, which keeps the current surfaces when a file is
 * bad or memory runs out. Before the old vertices are released, links to them from the volume
 * sites are cleared. A successful load enables the step that generates the dual grid.
 */
#include "grid/surface/surface_grid_files.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <utility>

#include "grid/dual/tetra_grid.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/big_endian_reader.h"
#include "platform/log.h"

using quorvel::endl;
using quorvel::logStream;
using quorvel::SurfaceGridModel;
using quorvel::SurfaceGridSurface;

namespace quorvel {
namespace {

// Smallest records: a vertex without neighbours or triangles, a triangle.
constexpr std::int64_t kMinVertexBytes = 4 + 3 * 8 + 4 + 4 + 4 + 3 * 8;
// Both minimums come to 64 bytes: 4 + 24 + 4 + 4 + 4 + 24 for a vertex and 4 + 12 + 48 for a
// triangle.
constexpr std::int64_t kTriangleBytes = 4 + 3 * 4 + 6 * 8;

// A count of at most limit, then that many positions below bound. On a
// count out of range or a position outside, error says so; a short file
// leaves error alone.
bool readPositions(BigEndianReader& r, std::vector<std::int32_t>& list, std::int32_t limit,
                   std::int32_t bound, const char* countError, const char* positionError,
                   std::string& error) {
  std::int32_t n = 0;
  // The limit is applied before the list is sized, so a damaged count cannot ask for a huge
  // allocation.
  if (!r.count(n, limit, 4)) {
    error = countError;
    return false;
  }
  list.resize(n);
  for (std::int32_t& k : list) {
    if (!r.int32(k)) return false;
    if (k < 0 || k >= bound) {
      error = positionError;
      return false;
    }
  }
  return true;
}

// The two list limits protect the fixed nb and triangles slots that installSurfaceGrid fills. The
// index is taken as stored, since links are made from positions and not from indices.
bool readVertex(BigEndianReader& r, SurfaceGridVertex& v, std::int32_t vertexCount,
                std::int32_t triangleCount, std::string& error) {
  std::int32_t ignored = 0;
  if (!r.int32(v.index) || !r.reals(v.position, 3)) return false;
  if (!readPositions(r, v.neighbours, kMaxSurfaceNeighbors, vertexCount,
                     "a vertex has more than 20 neighbours, or the file ends early",
                     "a vertex names a neighbour outside its surface", error)) {
    return false;
  }
  // The value is not used, but it must be read to reach the triangle count behind it.
  if (!r.int32(ignored)) return false;
  if (!readPositions(r, v.triangles, kMaxVertexTriangles, triangleCount,
                     "a vertex has more than 20 triangles, or the file ends early",
                     "a vertex names a triangle outside its surface", error)) {
    return false;
  }
  return r.reals(v.normal, 3);
}

// Corners are range-checked because they become pointers later; the index is only stored.
bool readTriangle(BigEndianReader& r, SurfaceGridTriangle& t, std::int32_t vertexCount,
                  std::string& error) {
  if (!r.int32(t.index)) return false;
  for (std::int32_t& c : t.corners) {
    if (!r.int32(c)) return false;
    if (c < 0 || c >= vertexCount) {
      error = "a triangle names a corner outside its surface";
      return false;
    }
  }
  return r.reals(t.normal, 3) && r.reals(t.centroid, 3);
}

}  // namespace

bool decodeSurfaceGridFile(const QByteArray& bytes, bool singleSurface, SurfaceGridModel& out,
                           std::string& error) {
  BigEndianReader r(bytes);
  // The record readers leave error empty when the bytes run out, and the loops below then fill in
  // the truncated text. That works only if it starts empty.
  error.clear();
  const char* truncated = "the file ends early";
  std::int32_t surfaces = 0;
  if (!r.int32(surfaces)) {
    error = truncated;
    return false;
  }
  if (singleSurface) {
    // Each surface needs at least its two counts of 4 bytes, so 100 bytes left allow at most 12
    // surfaces. This bounds the vectors sized next.
    surfaces = 1;
  } else if (surfaces < 1 || static_cast<std::int64_t>(surfaces) * 8 > r.left()) {
    error = "the surface count " + std::to_string(surfaces) + " is out of range";
    return false;
  }
  std::vector<std::int32_t> vertexCounts(surfaces), triangleCounts(surfaces);
  std::int64_t vertexBytes = 0, triangleBytes = 0;
  for (std::int32_t& v : vertexCounts) {
    if (!r.int32(v)) {
      error = truncated;
      return false;
    }
    if (v < 0) {
      error = "a vertex count is negative";
      return false;
    }
    vertexBytes += v * kMinVertexBytes;
  }
  for (int s = 0; s < surfaces; ++s) {
    std::int32_t& t = triangleCounts[s];
    if (!r.int32(t)) {
      error = truncated;
      return false;
    }
    // The limit equals the triangle slots installSurfaceGrid allocates: 3 vertices allow 30
    // triangles, and a surface without vertices allows none.
    if (t < 0 || static_cast<std::int64_t>(t) >
                     static_cast<std::int64_t>(kSurfaceTrianglesPerVertex) * vertexCounts[s]) {
      error = "surface " + std::to_string(s) + " has " + std::to_string(t) +
              " triangles, more than 10 per vertex";
      return false;
    }
    triangleBytes += t * kTriangleBytes;
  }
  // This is a lower bound, tested before the records are allocated. Vertices with neighbours or
  // triangles take more than 64 bytes, so a file can pass here and still run out while its records
  // are read.
  if (vertexBytes + triangleBytes > r.left()) {
    error = truncated;
    return false;
  }
  SurfaceGridModel model;
  model.surfaces.resize(surfaces);
  for (int s = 0; s < surfaces; ++s) {
    model.surfaces[s].vertices.resize(vertexCounts[s]);
    for (SurfaceGridVertex& v : model.surfaces[s].vertices) {
      if (!readVertex(r, v, vertexCounts[s], triangleCounts[s], error)) {
        if (error.empty()) error = truncated;
        return false;
      }
    }
  }
  // The vertices of all surfaces come before the first triangle in the file, hence a second pass
  // over the surfaces.
  for (int s = 0; s < surfaces; ++s) {
    model.surfaces[s].triangles.resize(triangleCounts[s]);
    for (SurfaceGridTriangle& t : model.surfaces[s].triangles) {
      if (!readTriangle(r, t, vertexCounts[s], error)) {
        if (error.empty()) error = truncated;
        return false;
      }
    }
  }
  // A file ends with its last record, as the program's own files do.
  if (r.left() > 0) {
    error = "the file holds " + std::to_string(r.left()) + " bytes after its last record";
    return false;
  }
  // The caller's model is assigned only here, so a failed parse leaves it unchanged.
  out = std::move(model);
  return true;
}

void clearLinksInto(Vertexx* sites, std::int64_t n, const Vertexx* begin, const Vertexx* end) {
  if (sites == nullptr || begin == nullptr) return;
  // The address end itself is outside. Links are only compared, not followed.
  auto inside = [&](const Vertexx* p) { return p != nullptr && p >= begin && p < end; };
  for (std::int64_t i = 0; i < n; ++i) {
    Vertexx& v = sites[i];
    if (inside(v.surfaceLink)) v.surfaceLink = nullptr;
    if (inside(v.outerLink)) v.outerLink = nullptr;
    if (inside(v.partnerLink)) v.partnerLink = nullptr;
  }
}

}  // namespace quorvel

namespace {

// Reads and parses one file; on failure writes the one line that says why.
bool readSurfaceGridFile(const char* name, bool singleSurface, SurfaceGridModel& model) {
  QFile file(QString::fromLocal8Bit(name));
  if (!file.open(QIODevice::ReadOnly)) {
    logStream() << "Cannot open the surface grid file " << quorvel::quoted(name)
                << "; the current surfaces are kept." << endl;
    return false;
  }
  const QByteArray bytes = file.readAll();
  std::string error;
  if (file.error() != QFileDevice::NoError) error = "the file could not be read";
  // The decoder clears error, so it must not run once a read error has been noted.
  if (error.empty() && quorvel::decodeSurfaceGridFile(bytes, singleSurface, model, error)) {
    return true;
  }
  logStream() << "Cannot load the surface grid file " << quorvel::quoted(name) << ": " << error
              << "; the current surfaces are kept." << endl;
  return false;
}

}  // namespace

// Builds the new rows apart from the grid and swaps them in at the end, so a
// failed allocation leaves the previous surfaces as they were.
static void installSurfaceGrid(VoronoiGrid& g, const SurfaceGridModel& model) {
  using quorvel::allocateRecords;
  using quorvel::releaseRecords;
  using quorvel::releaseRows;
  std::ostream& out = logStream();
  const int surfaces = static_cast<int>(model.surfaces.size());
  out << "loading numberofsurfaces=" << surfaces << endl;
  for (int s = 0; s < surfaces; ++s) {
    out << "suvosizepart[" << s << "]=" << model.surfaces[s].vertices.size() << endl;
  }
  Vertexx** vertexRows = nullptr;
  SurfTri** triangleRows = nullptr;
  int* vertexCounts = nullptr;
  int* triangleCounts = nullptr;
  const bool built = g.runGuarded("the surface grid", [&] {
    vertexRows = allocateRecords<Vertexx*>(surfaces);
    triangleRows = allocateRecords<SurfTri*>(surfaces);
    vertexCounts = allocateRecords<int>(surfaces);
    triangleCounts = allocateRecords<int>(surfaces);
    for (int s = 0; s < surfaces; ++s) {
      const SurfaceGridSurface& src = model.surfaces[s];
      const int nv = static_cast<int>(src.vertices.size());
      vertexCounts[s] = nv;
      triangleCounts[s] = static_cast<int>(src.triangles.size());
      // Both rows exist before the first link is made, so a link may point to a vertex or triangle
      // that is filled later.
      vertexRows[s] = allocateRecords<Vertexx>(nv);
      triangleRows[s] = allocateRecords<SurfTri>(
          static_cast<std::int64_t>(quorvel::kSurfaceTrianglesPerVertex) * nv);
      Vertexx* vs = vertexRows[s];
      SurfTri* ts = triangleRows[s];
      for (int i = 0; i < nv; ++i) {
        const quorvel::SurfaceGridVertex& v = src.vertices[i];
        Vertexx& d = vs[i];
        d.index = v.index;
        d.x = v.position[0];
        d.y = v.position[1];
        d.z = v.position[2];
        d.numnb = static_cast<int>(v.neighbours.size());
        for (int k = 0; k < d.numnb; ++k) d.nb[k] = &vs[v.neighbours[k]];
        d.numTriangles = static_cast<int>(v.triangles.size());
        for (int k = 0; k < d.numTriangles; ++k) d.triangles[k] = &ts[v.triangles[k]];
        for (int c = 0; c < 3; ++c) d.normal[c] = v.normal[c];
      }
      for (int k = 0; k < triangleCounts[s]; ++k) {
        const quorvel::SurfaceGridTriangle& t = src.triangles[k];
        SurfTri& d = ts[k];
        d.index = t.index;
        for (int c = 0; c < 3; ++c) {
          d.corners[c] = &vs[t.corners[c]];
          d.normal[c] = t.normal[c];
          d.centroid[c] = t.centroid[c];
        }
      }
    }
  });
  // The new rows may be only partly allocated here; the grid's own arrays have not been touched
  // yet.
  if (!built) {
    releaseRows(vertexRows);
    releaseRows(triangleRows);
    releaseRecords(vertexCounts);
    releaseRecords(triangleCounts);
    return;
  }
  releaseRows(g.surftrigrid);
  releaseRecords(g.surftrisizepart);
  // Volume sites may still link to the vertices about to go.
  if (g.suvoVertex != nullptr) {
    const std::int64_t rows = quorvel::recordCount(g.suvoVertex);
    for (std::int64_t s = 0; s < rows; ++s) {
      const Vertexx* row = g.suvoVertex[s];
      const Vertexx* end = row + quorvel::recordCount(row);
      // This has to come before releaseRows, because the address range is taken from the row and
      // its length. Current and old volume sites are both covered.
      quorvel::clearLinksInto(g.voroVertex, quorvel::recordCount(g.voroVertex), row, end);
      quorvel::clearLinksInto(g.oldvoroVertex, quorvel::recordCount(g.oldvoroVertex), row, end);
    }
  }
  releaseRows(g.suvoVertex);
  releaseRecords(g.suvosizepart);
  g.suvoVertex = vertexRows;
  g.suvosizepart = vertexCounts;
  g.surftrigrid = triangleRows;
  // The rows have 10 slots per vertex however many triangles were read; these counts tell how many
  // are filled.
  g.surftrisizepart = triangleCounts;
  g.NumberOfSurfaces = surfaces;
  // Holds the count of surface 0 alone, also when several surfaces are loaded.
  g.suvosize = surfaces > 0 ? vertexCounts[0] : 0;
  g.enableHostAction(quorvel::GridAction::GenerateDualVoronoiGrid);
}

void VoronoiGrid::loadSurfaceGrid() {
  SurfaceGridModel model;
  if (!readSurfaceGridFile("tcell_surfgrid40it.dat", false, model)) return;
  installSurfaceGrid(*this, model);
}

// Reads both files before installing either, so a failure in the second also keeps the current
// surfaces. The first file becomes surface 0 and the second surface 1, the one deformSurfaceBottom
// works on.
void VoronoiGrid::loadTwoSurfaceGrids() {
  SurfaceGridModel first, second;
  if (!readSurfaceGridFile("1Tcell_1000_hom.dat", true, first)) return;
  if (!readSurfaceGridFile("1Bcell_high_hom.dat", true, second)) return;
  // A successful single-surface parse holds exactly one surface, so surfaces[0] exists.
  first.surfaces.push_back(std::move(second.surfaces[0]));
  installSurfaceGrid(*this, first);
}
