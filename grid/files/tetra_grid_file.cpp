// The tetra file: its codec, saveTetraGrid, loadTetraGrid and the
// redundancy check that a load runs on the surface triangles.
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <algorithm>
#include <map>
#include <tuple>

#include "grid/dual/tetra_grid.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/big_endian_reader.h"
#include "platform/log.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::logStream;
using quorvel::releaseRecords;
using quorvel::releaseRows;

namespace quorvel {

// Layout, in QDataStream's default big-endian 32-bit integers: the tetrahedron count, one triangle
// count per surface, five numbers per tetrahedron, four per triangle. Two tetrahedra and one
// surface of three triangles take 4 + 4 + 40 + 48 = 96 bytes. The number of surfaces is not
// stored, so the decoder must learn it from the grid.
std::string encodeTetraFile(const TetraFileModel& m) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << static_cast<qint32>(m.tetras.size());
  for (const auto& row : m.triangles) out << static_cast<qint32>(row.size());
  for (const auto& t : m.tetras) {
    for (std::int32_t v : t) out << static_cast<qint32>(v);
  }
  for (const auto& row : m.triangles) {
    for (const auto& t : row) {
      for (std::int32_t v : t) out << static_cast<qint32>(v);
    }
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The length of vertexCounts fixes how many triangle counts are read, so the grid's surfaces must
// be in place first. out is assigned only after the last check; a false return leaves it as it was
// and sets error.
bool decodeTetraFile(const char* data, std::size_t size, std::int64_t siteCount,
                     const std::vector<int>& vertexCounts, TetraFileModel& out,
                     std::string& error) {
  const std::size_t surfaces = vertexCounts.size();
  const std::size_t head = 4 * (1 + surfaces);
  if (size < head) {
    error = "the file ends inside its counts";
    return false;
  }
  // The sizes are checked before the records are read, so no read below fails.
  BigEndianReader r(QByteArray::fromRawData(data, static_cast<int>(size)));
  std::int32_t tetras = 0;
  r.int32(tetras);
  if (tetras < 0) {
    error = "the tetrahedron count is " + std::to_string(tetras);
    return false;
  }
  std::vector<std::int32_t> counts(surfaces);
  // Summed in 64 bits because the counts come straight from the file: 2147483647 tetrahedra of 20
  // bytes need about 43 GB, which would wrap in 32 bits.
  std::uint64_t expected = head + 20ull * static_cast<std::uint64_t>(tetras);
  for (std::size_t s = 0; s < surfaces; ++s) {
    r.int32(counts[s]);
    if (counts[s] < 0) {
      error =
          "the triangle count of surface " + std::to_string(s) + " is " + std::to_string(counts[s]);
      return false;
    }
    expected += 16ull * static_cast<std::uint64_t>(counts[s]);
  }
  // Equality rejects trailing bytes as well as a short file, and it bounds the resizes below by
  // the size of the data actually present.
  if (expected != size) {
    error = "its " + std::to_string(size) + " bytes do not match its counts, which need " +
            std::to_string(expected);
    return false;
  }
  TetraFileModel m;
  m.tetras.resize(static_cast<std::size_t>(tetras));
  for (std::int32_t k = 0; k < tetras; ++k) {
    auto& t = m.tetras[k];
    r.int32s(t.data(), 5);
    // Entry 0 is the record's own index and is kept unchecked. Entries 1 to 4 become positions in
    // voroVertex when the grid is built, so they must lie in 0 to siteCount - 1; the -1 written
    // for a null site is refused.
    for (int j = 1; j < 5; ++j) {
      if (t[j] < 0 || t[j] >= siteCount) {
        error = "tetrahedron " + std::to_string(k) + " names site " + std::to_string(t[j]) +
                ", but the grid has " + std::to_string(siteCount) + " volume sites";
        return false;
      }
    }
  }
  m.triangles.resize(surfaces);
  for (std::size_t s = 0; s < surfaces; ++s) {
    m.triangles[s].resize(static_cast<std::size_t>(counts[s]));
    for (std::int32_t k = 0; k < counts[s]; ++k) {
      auto& t = m.triangles[s][k];
      r.int32s(t.data(), 4);
      // Corner numbers are local to their surface, so each is held against the vertex count of
      // surface s alone.
      for (int j = 1; j < 4; ++j) {
        if (t[j] < 0 || t[j] >= vertexCounts[s]) {
          error = "triangle " + std::to_string(k) + " of surface " + std::to_string(s) +
                  " names vertex " + std::to_string(t[j]) + ", but the surface has " +
                  std::to_string(vertexCounts[s]);
          return false;
        }
      }
    }
  }
  out = std::move(m);
  return true;
}

}  // namespace quorvel

namespace {

// A negative count reads as 0, which lets callers size vectors with the result.
int surfaceRows(const VoronoiGrid& g) { return g.NumberOfSurfaces > 0 ? g.NumberOfSurfaces : 0; }

int vertexCount(const VoronoiGrid& g, int s) { return quorvel::surfaceVertexCount(g, s); }

// Triangles of surface s that exist (0 when there is no such row).
int triangleCount(const VoronoiGrid& g, int s) {
  if (g.surftrigrid == nullptr || g.surftrisizepart == nullptr) return 0;
  // A negative registered count switches off the bound test for that array, leaving the null row
  // test to decide.
  const std::int64_t rows = quorvel::detail::registeredCount(g.surftrigrid);
  const std::int64_t counts = quorvel::detail::registeredCount(g.surftrisizepart);
  if ((rows >= 0 && s >= rows) || (counts >= 0 && s >= counts) || g.surftrigrid[s] == nullptr) {
    return 0;
  }
  return g.surftrisizepart[s] > 0 ? g.surftrisizepart[s] : 0;
}

// Counts equal pointers over all nine corner pairs. Two triangles with distinct corners score 3
// exactly when they share all vertices. With a repeated corner the score differs: (a,a,b) against
// (a,b,c) gives 2 + 1 = 3, but against another (a,a,b) it gives 4 + 1 = 5.
int pairCount(const SurfTri& a, const SurfTri& b) {
  int n = 0;
  for (Vertexx* p : a.corners) {
    for (Vertexx* q : b.corners) n += p == q ? 1 : 0;
  }
  return n;
}

// Compares vertex addresses, not coordinates: two separate vertices at the same place still count
// as distinct corners.
bool degenerate(const SurfTri& t) {
  return t.corners[0] == t.corners[1] || t.corners[1] == t.corners[2] ||
         t.corners[0] == t.corners[2];
}

// Marks every later copy of a triangle with index -2, as the pairwise rule
// would (the same three vertices in any order; the first copy stays), and
// returns how many were marked. Triangles with three distinct corners are
// grouped by their sorted corners; only the rare ones with a repeated corner
// are compared one by one.
int markRepeatedTriangles(SurfTri* tris, int n) {
  using Key = std::array<const Vertexx*, 3>;
  // Pointer order serves only to give the six orders of the same corners one key. Positions are
  // added in ascending order, and the outcome does not depend on how the keys sort.
  std::map<Key, std::vector<int>> groups;
  std::vector<int> odd;  // positions of triangles with a repeated corner
  std::vector<char> marked(n);
  std::vector<const std::vector<int>*> groupOf(n, nullptr);
  for (int k = 0; k < n; ++k) {
    // A triangle that arrives with index -2 counts as already marked: it marks no others and is
    // not in the returned number, yet the later removal drops it.
    marked[k] = tris[k].index == -2;
    if (degenerate(tris[k])) {
      odd.push_back(k);
      continue;
    }
    Key key{tris[k].corners[0], tris[k].corners[1], tris[k].corners[2]};
    std::sort(key.begin(), key.end());
    groups[key].push_back(k);
  }
  // Done once the map is complete; it is not changed afterwards, so these pointers into it stay
  // valid.
  for (auto& entry : groups) {
    for (int k : entry.second) groupOf[k] = &entry.second;
  }
  int r = 0;
  const auto mark = [&](int l) {
    marked[l] = 1;
    tris[l].index = -2;
    ++r;
  };
  // Only unmarked triangles may mark later ones, and the order matters because a match is not
  // transitive. With corners (1,2,3), (1,1,2), (1,2,4) the first marks the second; the third
  // scores 2 against the first and stays, although it would score 3 against the second.
  for (int j = 0; j < n; ++j) {
    if (marked[j]) continue;
    if (groupOf[j] != nullptr) {
      for (int l : *groupOf[j]) {
        if (l > j && !marked[l]) mark(l);
      }
      for (int l : odd) {
        if (l > j && !marked[l] && pairCount(tris[l], tris[j]) == 3) mark(l);
      }
    } else {
      // A triangle with a repeated corner can score 3 against one with distinct corners, so no
      // group covers its matches and every later triangle is tried.
      for (int l = j + 1; l < n; ++l) {
        if (!marked[l] && pairCount(tris[l], tris[j]) == 3) mark(l);
      }
    }
  }
  return r;
}

// Pairs j < k of vertices at exactly the same place, in the order j, then k.
void reportCoincidentVertices(const Vertexx* v, int n) {
  // Sorting by place, then position, brings coincident vertices together without comparing all
  // pairs. NaN coordinates are kept out because they would break the strict ordering std::sort
  // requires; they equal nothing anyway.
  std::vector<int> order;
  order.reserve(n);
  for (int k = 0; k < n; ++k) {
    if (v[k].x == v[k].x && v[k].y == v[k].y && v[k].z == v[k].z) order.push_back(k);  // no NaN
  }
  const auto place = [v](int k) { return std::make_tuple(v[k].x, v[k].y, v[k].z); };
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return place(a) < place(b) || (place(a) == place(b) && a < b); });
  // Vertices left out of order keep the empty range {0, 0} and are skipped by the size test below.
  std::vector<std::pair<int, int>> groupRange(n, {0, 0});  // [begin, end) in order
  for (std::size_t b = 0; b < order.size();) {
    std::size_t e = b + 1;
    while (e < order.size() && place(order[e]) == place(order[b])) ++e;
    for (std::size_t k = b; k < e; ++k) groupRange[order[k]] = {int(b), int(e)};
    b = e;
  }
  std::vector<int> rank(n, 0);
  for (std::size_t k = 0; k < order.size(); ++k) rank[order[k]] = static_cast<int>(k);
  for (int j = 0; j < n; ++j) {
    const auto range = groupRange[j];
    if (range.second - range.first < 2) continue;
    // Starting behind j's own rank reports each pair once, smaller position first. Vertices 0, 2
    // and 5 at one place give 0 | 2, 0 | 5 and 2 | 5.
    for (int k = rank[j] + 1; k < range.second; ++k) {
      logStream() << "vertex redundance @ " << j << " | " << order[k] << endl;
    }
  }
}

}  // namespace

// Coincident vertices are only logged; repeated triangles are marked and then removed, and rc=
// gives the number of triangles dropped. Removal moves records between slots, so no pointer to a
// surface triangle may be held across this call.
void VoronoiGrid::checkSurfaceGridRedundancies() {
  std::ostream& out = logStream();
  const int surfaces = surfaceRows(*this);
  out << "checking for surface grid redundancies." << endl;
  for (int s = 0; s < surfaces; ++s) {
    const int n = vertexCount(*this, s);
    if (n > 0) reportCoincidentVertices(suvoVertex[s], n);
  }
  for (int s = 0; s < surfaces; ++s) {
    const int n = triangleCount(*this, s);
    SurfTri* tris = n > 0 ? surftrigrid[s] : nullptr;
    const int r = markRepeatedTriangles(tris, n);
    out << " numberofredundancies" << r << ", surftrigridsize=" << n << ", surfno=" << s << endl;
    for (int k = 0; k < n; ++k) out << "index=" << tris[k].index << endl;
  }
  out << "Removed redundant vertices:" << endl;
  for (int s = 0; s < surfaces; ++s) {
    int n = triangleCount(*this, s);
    SurfTri* tris = n > 0 ? surftrigrid[s] : nullptr;
    int removed = 0;
    // The last triangle fills the gap, so order is not kept. k stays put because the moved one may
    // be marked too: indices 0, -2, 2, -2 first copy the final -2 into slot 1, then the 2, and end
    // as 0, 2.
    for (int k = 0; k < n;) {
      if (tris[k].index != -2) {
        ++k;
        continue;
      }
      tris[k] = tris[n - 1];
      --n;
      ++removed;
    }
    // Only the count shrinks; the row keeps its allocation. The test also avoids writing when
    // surftrisizepart is null, as both counts are then 0.
    if (n < triangleCount(*this, s)) surftrisizepart[s] = n;
    out << "rc=" << removed << endl;
  }
  out << "Updated grid sizes:" << endl;
  for (int s = 0; s < surfaces; ++s) {
    out << "suvosizepart[" << s << "]=" << vertexCount(*this, s) << endl;
    out << "surftrisizepart[" << s << "]=" << triangleCount(*this, s) << endl;
  }
}

// The model is staged before the file is opened, so a failure while staging leaves an existing
// file untouched. A failed write, by contrast, has already truncated it.
bool VoronoiGrid::saveTetraGrid(const QString& name) {
  quorvel::TetraFileModel m;
  const bool staged = runGuarded("saving the tetrahedral grid", [&] {
    // The vertex's index field is written, but loading uses the number as an array position. Each
    // index must therefore equal the vertex's position in voroVertex or in its surface's row.
    const auto ref = [](const Vertexx* v) { return v != nullptr ? v->index : -1; };
    const int tetras = tetragrid != nullptr ? tetrasize : 0;
    m.tetras.resize(tetras > 0 ? tetras : 0);
    for (int k = 0; k < tetras; ++k) {
      const Tetra& t = tetragrid[k];
      m.tetras[k] = {t.index, ref(t.sites[0]), ref(t.sites[1]), ref(t.sites[2]), ref(t.sites[3])};
    }
    m.triangles.resize(surfaceRows(*this));
    for (int s = 0; s < surfaceRows(*this); ++s) {
      const int n = triangleCount(*this, s);
      for (int k = 0; k < n; ++k) {
        const SurfTri& t = surftrigrid[s][k];
        m.triangles[s].push_back(
            {t.index, ref(t.corners[0]), ref(t.corners[1]), ref(t.corners[2])});
      }
    }
  });
  if (!staged) return false;
  const std::string bytes = quorvel::encodeTetraFile(m);
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    logStream() << "Cannot create the tetra file " << quorvel::quoted(name)
                << "; the tetrahedral grid was not saved." << endl;
    return false;
  }
  // Flushing here makes buffered data reach the system while a failure can still be reported.
  const bool written = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size()) &&
                       file.flush();
  file.close();
  if (!written || file.error() != QFileDevice::NoError) {
    logStream() << "Could not finish the tetra file " << quorvel::quoted(name)
                << "; the file is incomplete." << endl;
    return false;
  }
  return true;
}

// Everything is decoded and built in local arrays first, so the present tetrahedral grid stays in
// place until the new one is complete. Sites and surfaces must already be those the file was saved
// with, since it holds only references to them.
bool VoronoiGrid::loadTetraGrid(const QString& name) {
  std::ostream& out = logStream();
  out << "Loading tetra grid : " << name.toLocal8Bit().constData() << endl;
  QFile file(name);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (!file.isOpen() || file.error() != QFileDevice::NoError) {
    out << "Cannot open the tetra file " << quorvel::quoted(name)
        << "; no tetrahedral grid was loaded." << endl;
    return false;
  }
  const int surfaces = surfaceRows(*this);
  std::vector<int> counts(surfaces);
  for (int s = 0; s < surfaces; ++s) counts[s] = vertexCount(*this, s);
  quorvel::TetraFileModel m;
  std::string error;
  // Declared outside the guarded body so that the failure branch can release whatever was
  // allocated before an exception.
  Tetra* tetras = nullptr;
  SurfTri** rows = nullptr;
  int* sizes = nullptr;
  bool parsed = false;
  const bool built = runGuarded("loading the tetrahedral grid", [&] {
    // Without voroVertex the site count is 0, so a file with any tetrahedron is refused before an
    // address is formed.
    parsed = quorvel::decodeTetraFile(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                      voroVertex != nullptr ? vorosize : 0, counts, m, error);
    if (!parsed) return;
    tetras = allocateRecords<Tetra>(static_cast<std::int64_t>(m.tetras.size()));
    rows = allocateRecords<SurfTri*>(surfaces);
    sizes = allocateRecords<int>(surfaces);
    for (std::size_t k = 0; k < m.tetras.size(); ++k) {
      tetras[k].index = m.tetras[k][0];
      for (int j = 0; j < 4; ++j) tetras[k].sites[j] = &voroVertex[m.tetras[k][j + 1]];
    }
    for (int s = 0; s < surfaces; ++s) {
      const auto& staged = m.triangles[s];
      sizes[s] = static_cast<int>(staged.size());
      rows[s] = allocateRecords<SurfTri>(static_cast<std::int64_t>(staged.size()));
      for (std::size_t k = 0; k < staged.size(); ++k) {
        rows[s][k].index = staged[k][0];
        for (int j = 0; j < 3; ++j) rows[s][k].corners[j] = &suvoVertex[s][staged[k][j + 1]];
      }
    }
  });
  if (!built || !parsed) {
    releaseRecords(tetras);
    releaseRows(rows);
    releaseRecords(sizes);
    // error has a text only when decoding refused the file, not when the guarded body was cut
    // short.
    if (built) {
      out << "Cannot load the tetra file " << quorvel::quoted(name) << ": " << error
          << "; no tetrahedral grid was loaded." << endl;
    }
    return false;
  }
  // Carried across the reset, so replacing the arrays leaves this flag as it was.
  const bool present = tetragridPresent;
  resetTetraGrid();
  tetragridPresent = present;
  tetragrid = tetras;
  tetrasize = static_cast<int>(m.tetras.size());
  surftrigrid = rows;
  surftrisizepart = sizes;

  // Must precede the wiring below: vertices store addresses of triangle slots, and removal puts
  // other triangles into those slots.
  checkSurfaceGridRedundancies();
  // Read after the check, so it is the reduced count.
  lastsurftrisize = surfaces > 0 ? surftrisizepart[surfaces - 1] : 0;
  int unlisted = 0;
  for (int s = 0; s < surfaces; ++s) {
    for (int k = 0; k < surftrisizepart[s]; ++k) {
      SurfTri& t = surftrigrid[s][k];
      quorvel::finishSurfaceTriangle(t);
      for (Vertexx* c : t.corners) {
        // A vertex has a fixed number of slots. A triangle that finds none free stays in
        // surftrigrid and is merely not listed at that vertex.
        if (c->numTriangles < quorvel::kMaxVertexTriangles) {
          c->triangles[c->numTriangles++] = &t;
        } else {
          ++unlisted;
        }
      }
    }
  }
  // Counts corner entries, not triangles: one triangle whose three vertices are all full adds 3.
  if (unlisted > 0) {
    out << unlisted << " triangle entries did not fit into the " << quorvel::kMaxVertexTriangles
        << " slots of their vertices and were left out." << endl;
  }
  out << "rewiring done." << endl;
  return true;
}
