// The qhull command-line tools as independent references in tests: find a
// tool, run it on points or halfspaces in its input format, read back what it
// prints.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace quorvel {
namespace testing {

using Point3 = std::array<double, 3>;

// Path of a qhull tool ("qvoronoi", "qconvex", "qhalf"); empty when missing.
QString qhullTool(const char* name);
bool qhullToolsPresent();

// Runs a tool with its input on standard input; its standard output.
QString runQhullTool(const QString& program, const QStringList& args, const QString& input);

// "3", the count and the points, at full precision.
QString qhullPointInput(const std::vector<Point3>& points);

// Volume of the convex hull of points (qconvex FS).
double qhullHullVolume(const std::vector<Point3>& points);

// Volume of {x : normal_k . x <= offset_k for all k}, an interior point at
// the origin (qhalf Fp, then qconvex FS).
double qhullHalfspaceVolume(const std::vector<Point3>& normals, const std::vector<double>& offsets);

// Edges of the convex hull of points (from the facets of qconvex i), each as
// (lower index, higher index).
std::vector<std::array<int, 2>> qhullHullEdges(const std::vector<Point3>& points);

}  // namespace testing
}  // namespace quorvel
