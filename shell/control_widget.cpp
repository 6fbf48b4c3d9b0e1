#include "shell/control_widget.h"

#include <QGLFormat>
#include <cstdlib>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "view/gl_graphics.h"

using quorvel::endl;
using quorvel::logStream;

std::function<void(int)> ControlWidget::exitProcess = [](int status) { std::exit(status); };

ControlWidget::ControlWidget(QApplication* application_, QString dataDirectory, int sliceCount,
                             QString fileStem, int greenThreshold, int blueThreshold,
                             double greenThresholdParameter, double blueThresholdParameter,
                             int minComponentSize)
    : QMainWindow(nullptr), application(application_) {
  logStream() << "STARTING MAIN WINDOW ..." << endl;
  resize(500, 500);

  surfaceTesselation =
      new SurfaceTesselation(dataDirectory, sliceCount, fileStem, greenThreshold, blueThreshold,
                             greenThresholdParameter, blueThresholdParameter, minComponentSize);
  surfaceTesselation->textPaint();

  // The application's one grid: it exists before the view that draws it.
  grid = new VoronoiGrid(this);

  if (dataDirectory == QString()) {
    QGLFormat format = QGLFormat::defaultFormat();
    format.setStereo(true);
    glGraphics = new GLGraphics(format, nullptr, grid, surfaceTesselation);
    glGraphics->resize(500, 500);
    glGraphics->show();
  }

  setCentralWidget(surfaceTesselation);
  createActions();
  createMenus();
  createToolBars();
  gridPresent = false;
  tetragridPresent = false;
  logStream() << "argv1=" << endl;

  if (!dataDirectory.isEmpty()) {
    logStream() << "Initiating ..." << endl;
    const bool ok = surfaceTesselation->analyzeDatasetBatch();
    logStream() << "All done. Exit application." << endl;
    exitProcess(ok ? 0 : 1);
    return;
  }

  logStream() << "Starting cell tracking module ..." << endl;
  quorvel::prompts().about(this, tr("About"),
                           tr("<b>Cell Track Analysis Module</b><p>Please select directories ..."));
  surfaceTesselation->trackCells(0, 0);
}

ControlWidget::~ControlWidget() = default;

void ControlWidget::enableGridAction(quorvel::GridAction) {}

void ControlWidget::setGridPresent(bool present) { gridPresent = present; }

void ControlWidget::setTetragridPresent(bool present) { tetragridPresent = present; }
