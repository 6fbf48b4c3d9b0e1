// Small vector helpers of the surface tesselation builders. The grid has its
// own; segmentation does not depend on the grid, so it keeps these.
#pragma once

#include <array>
#include <cmath>

namespace tessbuild {

using Vec3 = std::array<double, 3>;

inline Vec3 crossProduct(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double dotProduct(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

inline double length(const Vec3& a) { return std::sqrt(dotProduct(a, a)); }

// a scaled to unit length; a zero vector stays zero.
inline Vec3 unit(const Vec3& a) {
  const double l = length(a);
  return l > 0 ? Vec3{a[0] / l, a[1] / l, a[2] / l} : a;
}

// c and d lie on the same side of the line through a and b.
inline bool sameSide(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const Vec3 ab = minus(b, a);
  return dotProduct(crossProduct(ab, minus(c, a)), crossProduct(ab, minus(d, a))) >= 0;
}

template <class R>
Vec3 position(const R& r) {
  return {r.x, r.y, r.z};
}

template <class R>
Vec3 realPosition(const R& r) {
  return {r.realX, r.realY, r.realZ};
}

}  // namespace tessbuild
