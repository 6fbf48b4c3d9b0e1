/*
 * Stores a surface tesselation as a big-endian binary stream and loads it back, turning the
 * pointers between vertices and triangles into indices within their surface and back again.
 * Reading first limits the counts by the bytes left, then loads plain records, checks their
 * indices, and only then builds the linked model. Writing validates all links before it emits the
 * first byte. The format carries no tag or version number, so reader and writer have to keep the
 * same field order and widths, and a change to one needs the same change in the other.
 */
#include "segmentation/tesselation/tesselation_file.h"

#include <QDataStream>
#include <QIODevice>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/big_endian_reader.h"

namespace {

// Smallest encodings of the records, used to refuse counts that the bytes
// left cannot hold before anything is allocated.
constexpr qint64 kHeaderBytes = 2 * 8 + 9 * 4;
// With both lists empty this is 88 bytes: the index, six coordinates, two counts, the node index
// and the normal.
constexpr qint64 kMinVertexBytes = 4 + 6 * 8 + 4 + 4 + 4 + 3 * 8;
// A triangle record has a fixed size of 65 bytes, the last one being the interior flag.
constexpr qint64 kMinTriangleBytes = 4 + 3 * 4 + 6 * 8 + 1;

// A vertex as stored: links are indices within its surface.
struct StoredVertex {
  qint32 index = 0;
  double pos[3] = {0, 0, 0};
  double real[3] = {0, 0, 0};
  qint32 neighbourCount = 0;
  // The array has a fixed capacity, so neighbourCount must be checked before the list is read into
  // it; the same holds for triangles below.
  std::array<qint32, kVertexNeighbourCapacity> neighbours{};
  qint32 nodeIndex = 0;
  qint32 triangleCount = 0;
  std::array<qint32, kVertexTriangleCapacity> triangles{};
  double normal[3] = {0, 0, 0};
};

struct StoredTriangle {
  // This number and the corners count from 0 within the surface, not across the whole file.
  qint32 index = 0;
  qint32 corners[3] = {0, 0, 0};
  double normal[3] = {0, 0, 0};
  double centroid[3] = {0, 0, 0};
  bool interior = false;
};

// Takes the result by value, so what was already filled in, such as the number of surfaces, is
// still reported along with the refusal.
TesselationReadResult refuse(TesselationReadResult r, const QString& why) {
  r.ok = false;
  r.error = why;
  return r;
}

QString endsEarly(const char* where) {
  return QStringLiteral("the file ends early (%1)").arg(QLatin1String(where));
}

// Why vertex record v cannot hold count entries of a list of the given
// capacity; empty when it can.
QString overCapacity(qint64 v, int count, int capacity, const char* what) {
  if (count >= 0 && count <= capacity) return QString();
  return QStringLiteral("vertex record %1 has %2 %3 (at most %4)")
      .arg(v)
      .arg(count)
      .arg(QLatin1String(what))
      .arg(capacity);
}

}  // namespace

// The caller's model is assigned only at the very end, so a refused file leaves it as it was. The
// reason is returned in the result's error text.
TesselationReadResult readSurfaceTesselation(QIODevice& in, TesselationModel& model) {
  TesselationReadResult result;
  quorvel::BigEndianReader s(in);
  // A sequential device cannot tell its size, so the message about surplus bytes gives a number
  // only for the other devices.
  const bool sized = !in.isSequential();

  TesselationHeader h;
  s.real(h.ZSTACK_MIN);
  s.real(h.ZSTACK_MAX);
  qint32 ints[9];
  // These nine values come in the order in which writeSurfaceTesselation emits them, and the
  // assignments below depend on that order.
  s.int32s(ints, 9);
  qint32 n = 0;
  s.int32(n);
  if (!s.ok()) return refuse(result, endsEarly("in the header"));
  h.xsize = ints[0];
  h.ysize = ints[1];
  h.xrange = ints[2];
  h.yrange = ints[3];
  h.nslices = ints[4];
  h.zReplicationFactor = ints[5];
  h.XSCALING = ints[6];
  h.YSCALING = ints[7];
  h.ZSCALING = ints[8];
  // Set before the remaining checks, so a file refused further down still tells how many surfaces
  // it claims, even if that number is negative.
  result.surfaceCountRead = true;
  result.numberofsurfaces = n;
  // The extents size the volume the surface belongs to; the program never
  // writes a negative one, and later steps subtract from them.
  const std::pair<const char*, int> extents[] = {{"xsize", h.xsize},
                                                 {"ysize", h.ysize},
                                                 {"xrange", h.xrange},
                                                 {"yrange", h.yrange},
                                                 {"nslices", h.nslices}};
  for (const auto& [name, value] : extents)
    if (value < 0)
      return refuse(result,
                    QStringLiteral("negative extent %1=%2").arg(QLatin1String(name)).arg(value));

  if (n < 0) return refuse(result, QStringLiteral("negative number of surfaces %1").arg(n));
  // Each surface needs two 4-byte counts, so 3 surfaces require 24 more bytes. The product is
  // formed in 64 bits because a large n would overflow 32. Passing this test is what permits the
  // two allocations below.
  if (qint64(n) * 8 > s.left())
    return refuse(result, QStringLiteral("the file is too short for %1 surfaces").arg(n));

  std::vector<int> vertexCounts(n), triangleCounts(n);
  // All vertex counts come first, followed by all triangle counts; they are not interleaved per
  // surface.
  s.int32s(vertexCounts.data(), n);
  s.int32s(triangleCounts.data(), n);
  if (!s.ok()) return refuse(result, endsEarly("in the surface counts"));

  qint64 totalVertices = 0, totalTriangles = 0;
  for (int i = 0; i < n; ++i) {
    if (vertexCounts[i] < 0 || triangleCounts[i] < 0)
      return refuse(result, QStringLiteral("negative count for surface %1").arg(i));
    // Pass 3 gives each surface room for kTrianglesPerVertex triangles per vertex and fills it
    // from the front, so a larger count would run past the end. It also means that a surface
    // without vertices cannot have triangles.
    if (qint64(triangleCounts[i]) > qint64(kTrianglesPerVertex) * vertexCounts[i])
      return refuse(result, QStringLiteral("surface %1 has %2 triangles for %3 vertices (at most "
                                           "%4 per vertex)")
                                .arg(i)
                                .arg(triangleCounts[i])
                                .arg(vertexCounts[i])
                                .arg(kTrianglesPerVertex));
    totalVertices += vertexCounts[i];
    totalTriangles += triangleCounts[i];
  }
  // Vertex numbers are kept as int across all surfaces, hence the upper limit. The byte test uses
  // the smallest record sizes: 10 vertices and 16 triangles need at least 880 + 1040 = 1920 bytes.
  if (totalVertices > INT32_MAX ||
      totalVertices * kMinVertexBytes + totalTriangles * kMinTriangleBytes > s.left())
    return refuse(result, QStringLiteral("the file is too short for %1 vertices and %2 triangles")
                              .arg(totalVertices)
                              .arg(totalTriangles));

  // Pass 1: read everything as stored, checking each count before its list.
  std::vector<StoredVertex> vertices(static_cast<size_t>(totalVertices));
  for (qint64 v = 0; v < totalVertices; ++v) {
    StoredVertex& r = vertices[v];
    s.int32(r.index);
    s.reals(r.pos, 3);
    s.reals(r.real, 3);
    s.int32(r.neighbourCount);
    // A count may be used only after a successful read, so the stream is tested before each
    // capacity check and again after the lists.
    if (!s.ok()) return refuse(result, endsEarly("inside a vertex"));
    QString tooMany = overCapacity(v, r.neighbourCount, kVertexNeighbourCapacity, "neighbours");
    if (!tooMany.isEmpty()) return refuse(result, tooMany);
    s.int32s(r.neighbours.data(), r.neighbourCount);
    s.int32(r.nodeIndex);
    s.int32(r.triangleCount);
    if (!s.ok()) return refuse(result, endsEarly("inside a vertex"));
    tooMany = overCapacity(v, r.triangleCount, kVertexTriangleCapacity, "triangles");
    if (!tooMany.isEmpty()) return refuse(result, tooMany);
    s.int32s(r.triangles.data(), r.triangleCount);
    s.reals(r.normal, 3);
    if (!s.ok()) return refuse(result, endsEarly("inside a vertex"));
  }
  // The triangles of all surfaces follow after the vertices of all surfaces, and are read here as
  // one run.
  std::vector<StoredTriangle> triangles(static_cast<size_t>(totalTriangles));
  for (StoredTriangle& t : triangles) {
    s.int32(t.index);
    s.int32s(t.corners, 3);
    s.reals(t.normal, 3);
    s.reals(t.centroid, 3);
    // The flag takes one byte, and any value other than 0 counts as true.
    std::int8_t interior = 0;
    s.int8(interior);
    t.interior = interior != 0;
    if (!s.ok()) return refuse(result, endsEarly("inside a triangle"));
  }

  // Every file the program writes ends with its last record: bytes after it
  // belong to some other file.
  if (!s.atEnd())
    return refuse(
        result, sized
                    ? QStringLiteral("the file holds %1 bytes after its last record").arg(s.left())
                    : QStringLiteral("the file holds bytes after its last record"));

  // Pass 2: check every stored index against its own surface.
  {
    // The bases are the positions of a surface's first vertex and first triangle in the joint
    // arrays. If the first surface has 4 vertices, vertex 0 of the second is vertices[4]. Pass 3
    // advances its bases in the same way.
    qint64 vBase = 0, tBase = 0;
    for (int surf = 0; surf < n; ++surf) {
      const int vc = vertexCounts[surf], tc = triangleCounts[surf];
      for (int j = 0; j < vc; ++j) {
        const StoredVertex& r = vertices[vBase + j];
        // Links are resolved by position, so a record has to carry the number of the place where
        // it stands.
        if (r.index != j)
          return refuse(result, QStringLiteral("vertex %1 of surface %2 is stored as number %3")
                                    .arg(j)
                                    .arg(surf)
                                    .arg(r.index));
        for (int k = 0; k < r.neighbourCount; ++k)
          if (r.neighbours[k] < 0 || r.neighbours[k] >= vc)
            return refuse(result, QStringLiteral("vertex %1 of surface %2 names neighbour %3 of %4")
                                      .arg(j)
                                      .arg(surf)
                                      .arg(r.neighbours[k])
                                      .arg(vc));
        for (int k = 0; k < r.triangleCount; ++k)
          if (r.triangles[k] < 0 || r.triangles[k] >= tc)
            return refuse(result, QStringLiteral("vertex %1 of surface %2 names triangle %3 of %4")
                                      .arg(j)
                                      .arg(surf)
                                      .arg(r.triangles[k])
                                      .arg(tc));
      }
      for (int j = 0; j < tc; ++j) {
        const StoredTriangle& t = triangles[tBase + j];
        if (t.index != j)
          return refuse(result, QStringLiteral("triangle %1 of surface %2 is stored as number %3")
                                    .arg(j)
                                    .arg(surf)
                                    .arg(t.index));
        // Corners are checked against the vertex count of their own surface, so a triangle cannot
        // reach into a neighbouring surface.
        for (qint32 c : t.corners)
          if (c < 0 || c >= vc)
            return refuse(result, QStringLiteral("triangle %1 of surface %2 names corner %3 of %4")
                                      .arg(j)
                                      .arg(surf)
                                      .arg(c)
                                      .arg(vc));
      }
      vBase += vc;
      tBase += tc;
    }
  }

  // Pass 3: build the linked model.
  TesselationModel m;
  m.header = h;
  m.numberofsurfaces = n;
  m.vertexCountPerSurface = vertexCounts;
  m.surftrisizepart = triangleCounts;
  m.voronoiVertexCount = static_cast<int>(totalVertices);
  // All vertices exist before the first address is taken, because triangles and neighbour lists
  // point to vertices that are filled in later. Resizing the array after this point would break
  // those links.
  m.voronoiVertices.resize(static_cast<size_t>(totalVertices));
  m.surftrigrid.resize(n);
  qint64 vBase = 0, tBase = 0;
  for (int surf = 0; surf < n; ++surf) {
    const int vc = vertexCounts[surf], tc = triangleCounts[surf];
    std::vector<TesselationTriangle>& tris = m.surftrigrid[surf];
    // The array gets the same spare room as in buildSurfaceTriangleGrid; surftrisizepart tells how
    // many entries are in use.
    tris.resize(static_cast<size_t>(kTrianglesPerVertex) * vc);
    // Adding a stored index to this pointer gives the vertex it names. Pass 2 has proved that the
    // index lies within the surface.
    TesselationVertex* base = m.voronoiVertices.data() + vBase;
    for (int j = 0; j < tc; ++j) {
      const StoredTriangle& st = triangles[tBase + j];
      TesselationTriangle& t = tris[j];
      t.index = j;
      for (int c = 0; c < 3; ++c) {
        t.corners[c] = base + st.corners[c];
        t.normal[c] = st.normal[c];
        t.centroid[c] = st.centroid[c];
      }
      t.interior = st.interior;
    }
    for (int j = 0; j < vc; ++j) {
      const StoredVertex& r = vertices[vBase + j];
      TesselationVertex& v = base[j];
      // In memory the number runs across all surfaces: vertex 2 of a surface that starts after 4
      // others becomes 6. Triangle numbers stay local to their surface. The writer relies on both
      // conventions.
      v.index = static_cast<int>(vBase + j);
      v.x = r.pos[0];
      v.y = r.pos[1];
      v.z = r.pos[2];
      v.realX = r.real[0];
      v.realY = r.real[1];
      v.realZ = r.real[2];
      v.neighbourCount = r.neighbourCount;
      for (int k = 0; k < r.neighbourCount; ++k) v.neighbours[k] = base + r.neighbours[k];
      // Taken as stored, since the file holds no node graph to compare it with.
      v.nodeIndex = r.nodeIndex;
      v.triangleCount = r.triangleCount;
      for (int k = 0; k < r.triangleCount; ++k) v.triangles[k] = &tris[r.triangles[k]];
      for (int c = 0; c < 3; ++c) v.normal[c] = r.normal[c];
      // The two limits start from the model's initial values and keep them if there are no
      // vertices.
      if (v.realZ < m.surfacerealminz) m.surfacerealminz = v.realZ;
      if (v.realZ > m.surfacerealmaxz) m.surfacerealmaxz = v.realZ;
    }
    vBase += vc;
    tBase += tc;
  }
  // Moving a std::vector hands over its buffer without relocating the elements, so the pointers
  // between vertices and triangles remain valid in the caller's model.
  model = std::move(m);
  result.ok = true;
  return result;
}

// The vertices of all surfaces lie one after another in a single array, while the triangles have
// one array per surface. Arrays may be longer than their counts; the surplus is not written. On
// failure it returns false and, if error is not null, stores the reason there.
bool writeSurfaceTesselation(QIODevice& out, const TesselationHeader& h, int n,
                             const std::vector<int>& vertexCounts,
                             const std::vector<int>& triangleCounts,
                             const std::vector<TesselationVertex>& vertices,
                             const std::vector<std::vector<TesselationTriangle>>& triangles,
                             QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Check the parts before the first byte is written.
  if (n < 0 || vertexCounts.size() < size_t(n) || triangleCounts.size() < size_t(n) ||
      triangles.size() < size_t(n))
    return fail(QStringLiteral("the surface counts are inconsistent"));
  // Holds the position of the surface's first vertex, in 64 bits so that adding up the counts
  // cannot overflow an int.
  qint64 vBase = 0;
  for (int surf = 0; surf < n; ++surf) {
    const int vc = vertexCounts[surf], tc = triangleCounts[surf];
    if (vc < 0 || tc < 0 || vBase + vc > qint64(vertices.size()) ||
        size_t(tc) > triangles[surf].size())
      return fail(QStringLiteral("the counts of surface %1 exceed its arrays").arg(surf));
    for (int j = 0; j < vc; ++j) {
      const TesselationVertex& v = vertices[vBase + j];
      if (v.neighbourCount < 0 || v.neighbourCount > kVertexNeighbourCapacity ||
          v.triangleCount < 0 || v.triangleCount > kVertexTriangleCapacity)
        return fail(QStringLiteral("vertex %1 has link counts out of range").arg(v.index));
      for (int k = 0; k < v.neighbourCount; ++k) {
        const TesselationVertex* w = v.neighbours[k];
        // The test goes by the index field, which has to be the vertex's position in the whole
        // array. With vBase 4 and vc 6, the numbers 4 to 9 are accepted.
        if (!w || w->index < vBase || w->index >= vBase + vc)
          return fail(QStringLiteral("vertex %1 links a vertex outside its surface").arg(v.index));
      }
      for (int k = 0; k < v.triangleCount; ++k) {
        const TesselationTriangle* t = v.triangles[k];
        // Triangle numbers are local to the surface, so they are compared with tc without a base.
        if (!t || t->index < 0 || t->index >= tc)
          return fail(
              QStringLiteral("vertex %1 links a triangle outside its surface").arg(v.index));
      }
    }
    for (int j = 0; j < tc; ++j)
      for (const TesselationVertex* c : triangles[surf][j].corners)
        if (!c || c->index < vBase || c->index >= vBase + vc)
          return fail(
              QStringLiteral("triangle %1 of surface %2 has a corner outside it").arg(j).arg(surf));
    vBase += vc;
  }

  // By default QDataStream writes big-endian and stores a double in 8 bytes, which is what the
  // reader expects. The casts to qint32 fix the width of the integers.
  QDataStream s(&out);
  s << h.ZSTACK_MIN << h.ZSTACK_MAX << qint32(h.xsize) << qint32(h.ysize) << qint32(h.xrange)
    << qint32(h.yrange) << qint32(h.nslices) << qint32(h.zReplicationFactor) << qint32(h.XSCALING)
    << qint32(h.YSCALING) << qint32(h.ZSCALING);
  s << qint32(n);
  for (int surf = 0; surf < n; ++surf) s << qint32(vertexCounts[surf]);
  for (int surf = 0; surf < n; ++surf) s << qint32(triangleCounts[surf]);
  vBase = 0;
  for (int surf = 0; surf < n; ++surf) {
    for (int j = 0; j < vertexCounts[surf]; ++j) {
      const TesselationVertex& v = vertices[vBase + j];
      // Writes the position within the surface instead of v.index, because the reader insists on
      // numbers that start at 0 for each surface.
      s << qint32(j) << v.x << v.y << v.z << v.realX << v.realY << v.realZ
        << qint32(v.neighbourCount);
      // Subtracting the base reverses what the reader adds: number 6 in a surface starting at 4 is
      // stored as 2.
      for (int k = 0; k < v.neighbourCount; ++k) s << qint32(v.neighbours[k]->index - vBase);
      s << qint32(v.nodeIndex) << qint32(v.triangleCount);
      for (int k = 0; k < v.triangleCount; ++k) s << qint32(v.triangles[k]->index);
      s << v.normal[0] << v.normal[1] << v.normal[2];
    }
    vBase += vertexCounts[surf];
  }
  // The base starts over for the triangle records. It still advances by vertex counts, because the
  // corners are vertex numbers.
  vBase = 0;
  for (int surf = 0; surf < n; ++surf) {
    for (int j = 0; j < triangleCounts[surf]; ++j) {
      const TesselationTriangle& t = triangles[surf][j];
      s << qint32(j);
      for (const TesselationVertex* c : t.corners) s << qint32(c->index - vBase);
      for (double c : t.normal) s << c;
      for (double c : t.centroid) s << c;
      s << t.interior;
    }
    vBase += vertexCounts[surf];
  }
  // The stream keeps its first error, so one test at the end covers all the writes. By then part
  // of the data may already have reached the device.
  if (s.status() != QDataStream::Ok) return fail(QStringLiteral("not every byte was written"));
  return true;
}

bool writeSurfaceTesselation(QIODevice& out, const TesselationModel& m, QString* error) {
  return writeSurfaceTesselation(out, m.header, m.numberofsurfaces, m.vertexCountPerSurface,
                                 m.surftrisizepart, m.voronoiVertices, m.surftrigrid, error);
}
