// Hand-laid surface tesselation files for the tests: big-endian bytes
// written one by one, independent of QDataStream and of our writer.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cmath>
#include <cstring>

namespace tessfix {

struct Bytes {
  QByteArray b;
  Bytes& i32(qint32 v) {
    for (int s = 24; s >= 0; s -= 8) b.append(char((quint32(v) >> s) & 0xff));
    return *this;
  }
  Bytes& f64(double d) {
    quint64 u;
    std::memcpy(&u, &d, 8);
    for (int s = 56; s >= 0; s -= 8) b.append(char((u >> s) & 0xff));
    return *this;
  }
  Bytes& u8(int v) {
    b.append(char(v));
    return *this;
  }
};

// The octahedron: vertex 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z; triangle t has
// corners X, Y, Z with X = +x when bit 0 of t is clear, and so on.
inline int octaCorner(int t, int axis) { return 2 * axis + ((t >> axis) & 1); }
inline double octaSign(int t, int axis) { return ((t >> axis) & 1) ? -1.0 : 1.0; }
inline double octaCoord(int v, int axis) { return v / 2 == axis ? (v % 2 ? -1.0 : 1.0) : 0.0; }
// Surface s is shifted by 3 s along x; micrometres are 10 x, 10 y and
// 5.375 + 1.875 z, so realZ runs from 3.5 to 7.25.
inline double octaPos(int s, int v, int axis) {
  return octaCoord(v, axis) + (axis == 0 ? 3 * s : 0);
}
inline double octaReal(int s, int v, int axis) {
  const double p = octaPos(s, v, axis);
  return axis == 2 ? 5.375 + 1.875 * p : 10 * p;
}
inline bool octaInterior(int t) { return t % 3 != 0; }

// Header values of the fixture.
constexpr double kZMin = -0.25, kZMax = 1.5;
constexpr int kHeaderInts[9] = {102, 82, 100, 80, 12, 6, 102, 82, 72};

inline void header(Bytes& out) {
  out.f64(kZMin).f64(kZMax);
  for (int v : kHeaderInts) out.i32(v);
}

// A file of `surfaces` octahedra: 64 + 1240 bytes for one.
inline QByteArray octahedronFile(int surfaces = 1) {
  Bytes out;
  header(out);
  out.i32(surfaces);
  for (int s = 0; s < surfaces; ++s) out.i32(6);
  for (int s = 0; s < surfaces; ++s) out.i32(8);
  for (int s = 0; s < surfaces; ++s)
    for (int v = 0; v < 6; ++v) {
      out.i32(v);
      for (int a = 0; a < 3; ++a) out.f64(octaPos(s, v, a));
      for (int a = 0; a < 3; ++a) out.f64(octaReal(s, v, a));
      out.i32(4);
      for (int w = 0; w < 6; ++w)
        if (w / 2 != v / 2) out.i32(w);
      out.i32(100 * s + v);
      out.i32(4);
      for (int t = 0; t < 8; ++t)
        if (octaCorner(t, v / 2) == v) out.i32(t);
      for (int a = 0; a < 3; ++a) out.f64(octaCoord(v, a));
    }
  for (int s = 0; s < surfaces; ++s)
    for (int t = 0; t < 8; ++t) {
      out.i32(t);
      for (int a = 0; a < 3; ++a) out.i32(octaCorner(t, a));
      for (int a = 0; a < 3; ++a) out.f64(octaSign(t, a) / std::sqrt(3.0));
      for (int a = 0; a < 3; ++a)
        out.f64((octaPos(s, octaCorner(t, 0), a) + octaPos(s, octaCorner(t, 1), a) +
                 octaPos(s, octaCorner(t, 2), a)) /
                3.0);
      out.u8(octaInterior(t) ? 1 : 0);
    }
  return out.b;
}

// Byte offsets in the one-surface file.
constexpr int kVertexBase = 64, kVertexBytes = 120;
constexpr int kTriangleBase = 64 + 6 * 120, kTriangleBytes = 65;
constexpr int kOctahedronFileBytes = 64 + 6 * 120 + 8 * 65;

inline void patchInt(QByteArray& file, int offset, qint32 v) {
  Bytes b;
  b.i32(v);
  file.replace(offset, 4, b.b);
}

}  // namespace tessfix
