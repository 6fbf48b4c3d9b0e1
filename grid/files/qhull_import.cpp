// The qvoronoi import: a parser over plain data, and VoronoiGrid::readQhullGrid
// that swaps its result into the grid only when the whole file is sound.
#include "grid/files/qhull_import.h"

#include <QFile>
#include <QList>
#include <cstdlib>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace quorvel {

namespace {

class Tokens {
 public:
  explicit Tokens(const QByteArray& text) : list_(text.simplified().split(' ')) {
    if (list_.size() == 1 && list_.front().isEmpty()) list_.clear();
  }
  qint64 left() const { return list_.size() - next_; }
  bool number(double& v) {
    if (next_ >= list_.size()) return false;
    bool ok = false;
    v = list_[next_++].toDouble(&ok);
    return ok;
  }
  bool integer(int& v) {
    if (next_ >= list_.size()) return false;
    bool ok = false;
    v = list_[next_++].toInt(&ok);
    return ok;
  }

 private:
  QList<QByteArray> list_;
  int next_ = 0;
};

}  // namespace

bool parseQhullVoronoi(const QByteArray& text, QhullDiagram& out, std::string& error) {
  out = QhullDiagram();
  Tokens in(text);
  double dimension = 0;
  double further = 0;
  int v = 0;
  int r = 0;
  if (!in.number(dimension) || !in.integer(v) || !in.integer(r) || !in.number(further)) {
    error = "the header of four numbers is missing or not numeric";
    return false;
  }
  // The vertices are read as three coordinates each: a diagram of another
  // dimension would be taken apart at the wrong places.
  if (dimension != 3.0) {
    error = "the diagram is " + QByteArray::number(dimension).toStdString() +
            "-dimensional, only 3 is read";
    return false;
  }
  // Each vertex takes three numbers and each region at least one: counts the
  // file cannot hold are refused before anything is allocated.
  if (v < 0 || r < 0 || 3 * static_cast<qint64>(v) + r > in.left()) {
    error = "vertex or region count out of range";
    return false;
  }
  QhullDiagram d;
  d.vertices.resize(v);
  for (int i = 0; i < v; ++i) {
    d.vertices[i].index = i;
    if (!in.number(d.vertices[i].x) || !in.number(d.vertices[i].y) || !in.number(d.vertices[i].z)) {
      error = "vertex " + std::to_string(i) + " is not three numbers";
      return false;
    }
  }
  d.regions.resize(r);
  for (int k = 0; k < r; ++k) {
    QhullDiagram::Region& region = d.regions[k];
    int count = 0;
    if (!in.integer(count) || count < 0 || count > kMaxQhullCorners) {
      error = "region " + std::to_string(k) + " has a corner count outside 0.." +
              std::to_string(kMaxQhullCorners);
      return false;
    }
    if (count > in.left()) {
      error = "the file ends inside region " + std::to_string(k);
      return false;
    }
    region.corners.resize(static_cast<std::size_t>(count));
    for (int& c : region.corners) {
      if (!in.integer(c) || c < 0 || c >= v) {
        error = "region " + std::to_string(k) + " names a vertex outside the vertex list";
        return false;
      }
    }
  }
  out = std::move(d);
  return true;
}

}  // namespace quorvel

void VoronoiGrid::readQhullGrid(const QString&) {
  using quorvel::endl;
  using quorvel::logStream;
  QFile file(quorvel::settings().qhullVoronoiPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    // Ending the whole program here would lose the user's unsaved work; the
    // import is simply not done and the grid stays as it was.
    logStream() << "Unable to open file." << endl;
    return;
  }
  logStream() << "Succesfully opened file." << endl;
  quorvel::QhullDiagram diagram;
  std::string error;
  if (!quorvel::parseQhullVoronoi(file.readAll(), diagram, error)) {
    logStream() << "qhull grid not read: " << error << '.' << endl;
    return;
  }
  file.close();
  runGuarded("readQhullGrid", [&] {
    const int v = static_cast<int>(diagram.vertices.size());
    const int r = static_cast<int>(diagram.regions.size());
    DualMesh* vertices = quorvel::allocateRecords<DualMesh>(v);
    QhullRegion* regions = nullptr;
    try {
      regions = quorvel::allocateRecords<QhullRegion>(r);
    } catch (...) {
      quorvel::releaseRecords(vertices);
      throw;
    }
    for (int i = 0; i < v; ++i) vertices[i] = diagram.vertices[i];
    try {
      for (int k = 0; k < r; ++k) {
        const std::vector<int>& corners = diagram.regions[k].corners;
        regions[k].index = k;
        regions[k].count = static_cast<int>(corners.size());
        for (int c : corners) regions[k].corners.append(&vertices[c]);
      }
    } catch (...) {
      quorvel::releaseRecords(vertices);
      quorvel::releaseRecords(regions);
      throw;
    }
    quorvel::releaseRecords(qhullVertices);
    quorvel::releaseRecords(qhullRegions);
    qhullVertices = vertices;
    qhullRegions = regions;
    qhullVertexCount = v;
    // The regions get their own count: vorosize keeps counting the sites
    // voroVertex holds, which every volume operation reads.
    qhullRegionCount = r;
    logStream() << "qhull grid read." << endl;
  });
}
