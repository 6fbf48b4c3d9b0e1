/*
 * Builds the main window, runs its start-up and tears it down in a fixed order. The constructor
 * creates the image-analysis widget, then the grid, then the view if there is no data directory,
 * and only then the actions, menus and tool bar. A data directory selects the batch path, which
 * runs the analysis inside the constructor and hands its outcome to exitProcess. Otherwise a
 * notice is shown and cell tracking starts. Grid code reports back through the GridHost methods,
 * which enable actions or store flags.
 */
#include "shell/control_widget.h"

#include <QAction>
#include <QGLFormat>
#include <cstdlib>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "tracking/tracking_commands.h"
#include "view/core/gl_graphics.h"
#include "view/datagraph/datagraph.h"

// The tool-bar icons are compiled into the shell library; a static library
// must register them explicitly. Outside any namespace, as Qt requires.
static void registerShellResources() { Q_INIT_RESOURCE(quorvel); }

using quorvel::endl;
using quorvel::logStream;

std::function<void(int)> ControlWidget::exitProcess = [](int status) { std::exit(status); };

ControlWidget::ControlWidget(QApplication* application_, QString dataDirectory, int sliceCount,
                             QString fileStem, int greenThreshold, int blueThreshold,
                             double greenThresholdParameter, double blueThresholdParameter,
                             int minComponentSize)
    : QMainWindow(nullptr), application(application_) {
  registerShellResources();
  // Can be set before the objects exist, because the live targets look them up only when a call is
  // made.
  targets_ = quorvel::liveCommandTargets(*this);
  logStream() << "STARTING MAIN WINDOW ..." << endl;
  resize(500, 500);

  surfaceTesselation =
      new SurfaceTesselation(dataDirectory, sliceCount, fileStem, greenThreshold, blueThreshold,
                             greenThresholdParameter, blueThresholdParameter, minComponentSize);
  surfaceTesselation->setCellTracking(&quorvel::trackingCommands());
  surfaceTesselation->textPaint();

  // The application's one grid: it exists before the view that draws it.
  grid = new VoronoiGrid(this);

  // Without a view in batch mode glGraphics stays null, and the live targets ignore view calls.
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
    // Status 0 means success and 1 failure. The return below matters when a replaced exitProcess
    // comes back: it keeps the interactive start-up from running.
    exitProcess(ok ? 0 : 1);
    return;
  }

  logStream() << "Starting cell tracking module ..." << endl;
  quorvel::prompts().about(this, tr("About"),
                           tr("<b>Cell Track Analysis Module</b><p>Please select directories ..."));
  surfaceTesselation->trackCells(0, 0);
}

ControlWidget::~ControlWidget() {
  // The views hold the grid and the image-analysis widget without owning them.
  for (const QPointer<datagraph>& window : dataGraphs_) delete window.data();
  delete glGraphics;
  glGraphics = nullptr;
  // Goes last because the windows above read it. The image-analysis widget is not deleted here: as
  // central widget it belongs to QMainWindow, whose destructor runs after this body.
  delete grid;
  grid = nullptr;
}

void ControlWidget::enableGridAction(quorvel::GridAction action) {
  // Stays null for an unknown action or one not created yet, and the request is then ignored.
  QAction* target = nullptr;
  switch (action) {
    case quorvel::GridAction::SaveGrid:
      target = savegridAct;
      break;
    case quorvel::GridAction::ComputeTetraGrid:
      target = computetetragridAct;
      break;
    case quorvel::GridAction::GenerateVolumeGrid:
      target = surfanygeom_volumeAct;
      break;
    case quorvel::GridAction::GenerateDualVoronoiGrid:
      target = surfanygeomAct;
      break;
  }
  if (target) target->setEnabled(true);
}

void ControlWidget::setGridPresent(bool present) { gridPresent = present; }

void ControlWidget::setTetragridPresent(bool present) { tetragridPresent = present; }

void ControlWidget::setCommandTargets(std::unique_ptr<quorvel::CommandTargets> targets) {
  // A null argument installs new live targets, so targets_ is never left empty.
  targets_ = targets ? std::move(targets) : quorvel::liveCommandTargets(*this);
}
