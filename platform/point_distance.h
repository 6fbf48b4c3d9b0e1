// The length of a vector and the distance of two points in three dimensions,
// for every point form the subsystems use: records with members x, y and z,
// and three doubles in a row (a pointer or a std::array).
#pragma once

#include <array>
#include <cmath>

namespace quorvel {

inline double norm3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

namespace point3 {

template <class P>
auto x(const P& p) -> decltype(double(p.x)) {
  return p.x;
}
template <class P>
auto y(const P& p) -> decltype(double(p.y)) {
  return p.y;
}
template <class P>
auto z(const P& p) -> decltype(double(p.z)) {
  return p.z;
}
inline double x(const double* p) { return p[0]; }
inline double y(const double* p) { return p[1]; }
inline double z(const double* p) { return p[2]; }
inline double x(const std::array<double, 3>& p) { return p[0]; }
inline double y(const std::array<double, 3>& p) { return p[1]; }
inline double z(const std::array<double, 3>& p) { return p[2]; }

}  // namespace point3

// The distance from a to b; either may be a record or three doubles.
template <class A, class B>
double pointDistance(const A& a, const B& b) {
  return norm3(point3::x(a) - point3::x(b), point3::y(a) - point3::y(b),
               point3::z(a) - point3::z(b));
}

}  // namespace quorvel
