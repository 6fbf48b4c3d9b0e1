/*
 * Writes points or halfspaces as text, runs a qhull program on them and parses the numbers it
 * prints. Each run goes through runQhullTool; when that returns an empty string, the stream reads
 * fail and the callers return -1 or an empty list. The halfspace volume needs two runs: qhalf
 * finds the corners, then qconvex measures their hull.
 */
#include "support/qhull_tools.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace quorvel {
namespace testing {

QString qhullTool(const char* name) { return QStandardPaths::findExecutable(name); }

bool qhullToolsPresent() {
  return !qhullTool("qvoronoi").isEmpty() && !qhullTool("qconvex").isEmpty() &&
         !qhullTool("qhalf").isEmpty();
}

QString runQhullTool(const QString& program, const QStringList& args, const QString& input) {
  QTemporaryDir dir;
  const QString path = dir.filePath("input.txt");
  {
    // The inner scope closes and flushes the file before the process reads it.
    std::ofstream f(path.toStdString());
    f << input.toStdString();
  }
  QProcess p;
  p.setStandardInputFile(path);
  p.start(program, args);
  // Also false when the program could not be started, so a missing tool and a run beyond 60
  // seconds both give an empty string.
  if (!p.waitForFinished(60000)) return QString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString qhullPointInput(const std::vector<Point3>& points) {
  std::ostringstream s;
  // Seventeen significant digits bring every double back unchanged.
  s.precision(17);
  s << "3\n" << points.size() << "\n";
  for (const auto& p : points) s << p[0] << " " << p[1] << " " << p[2] << "\n";
  return QString::fromStdString(s.str());
}

double qhullHullVolume(const std::vector<Point3>& points) {
  const QString text = runQhullTool(qhullTool("qconvex"), {"FS"}, qhullPointInput(points));
  std::istringstream in(text.toStdString());
  int zero = -1, two = 0;
  // Stays -1 when the output ends before the volume.
  double area = 0, volume = -1;
  in >> zero >> two >> area >> volume;
  return volume;
}

double qhullHalfspaceVolume(const std::vector<Point3>& normals, const std::vector<double>& offsets) {
  std::ostringstream s;
  s.precision(17);
  s << "4\n" << normals.size() << "\n";
  for (std::size_t k = 0; k < normals.size(); ++k) {
    // qhull describes a halfspace as normal . x + offset <= 0, so a bound of 5 is written as -5.
    // This fourth number is why the dimension above is 4.
    s << normals[k][0] << " " << normals[k][1] << " " << normals[k][2] << " " << -offsets[k]
      << "\n";
  }
  const QString text =
      runQhullTool(qhullTool("qhalf"), {"H0,0,0", "Fp"}, QString::fromStdString(s.str()));
  std::istringstream in(text.toStdString());
  int dim = 0, n = 0;
  in >> dim >> n;
  std::vector<Point3> corners(static_cast<std::size_t>(n > 0 ? n : 0));
  for (auto& c : corners) in >> c[0] >> c[1] >> c[2];
  // Fewer than four corners cannot enclose a volume.
  if (dim != 3 || corners.size() < 4) return -1;
  return qhullHullVolume(corners);
}

std::vector<std::array<int, 2>> qhullHullEdges(const std::vector<Point3>& points) {
  const QString text = runQhullTool(qhullTool("qconvex"), {"i"}, qhullPointInput(points));
  std::istringstream in(text.toStdString());
  int facets = 0;
  in >> facets;
  std::set<std::array<int, 2>> edges;
  for (int f = 0; f < facets; ++f) {
    // Three indices are read per facet, so the hull's facets must be triangles.
    int a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    for (auto e : {std::array<int, 2>{a, b}, std::array<int, 2>{b, c}, std::array<int, 2>{a, c}}) {
      // Two facets share an edge and may list it in opposite directions; (5, 2) and (2, 5) both
      // become (2, 5), which the set keeps once.
      if (e[0] > e[1]) std::swap(e[0], e[1]);
      edges.insert(e);
    }
  }
  return {edges.begin(), edges.end()};
}

}  // namespace testing
}  // namespace quorvel
