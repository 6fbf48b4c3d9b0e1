// Paths the program reads from fixed places. They are plain settings with
// built-in defaults, changed by code and tests; nothing is persisted.
#pragma once

#include <QString>

namespace quorvel {

struct Settings {
  // Image painted on by the start-up test paint; a missing file is silent.
  QString testImagePath = QStringLiteral("./result100.png");
  // Cell-track text file of the cell-track analysis.
  QString cellTrackPath = QStringLiteral("./tracks.txt");
  // Voronoi output of qhull's qvoronoi tool read by the import.
  QString qhullVoronoiPath = QStringLiteral("./qvoronoi_output.txt");
};

Settings& settings();

}  // namespace quorvel
