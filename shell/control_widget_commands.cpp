// The main window's commands. Forwarding commands call the object that holds
// the work (compute first, then rebuild and repaint the view); the rest show a
// dialog or a box and act on the answer.
#include <QAction>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QToolBar>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "shell/control_widget.h"
#include "view/datagraph/datagraph.h"

using quorvel::CallArgs;
using quorvel::endl;
using quorvel::GridCall;
using quorvel::logStream;
using quorvel::prompts;
using quorvel::SegmentationCall;
using quorvel::ViewCall;

// ------------------------------------------------------------- segmentation

void ControlWidget::clusterSegmentation() {
  // The enum value picks the work, and a braced list, where there is one, holds its arguments by
  // position. The order and type of the arguments are thus a convention between the command and
  // its receiver.
  targets_->segmentation(SegmentationCall::controlLowImageQualitySegmentation);
}

void ControlWidget::loadsingleimage() {
  targets_->segmentation(SegmentationCall::loadSingleImageStub);
}

// Two steps: the tracking is requested with its arguments 2 and 15, and only then is the time
// course shown. The order matters, as the display is meant to follow the new tracking.
void ControlWidget::analyzeTimeCourse() {
  targets_->segmentation(SegmentationCall::trackCells, {2, 15});
  targets_->view(ViewCall::showTimeCourse, {0});
}

// Reads the tracks without asking the view for anything. Showing them is a command of its own,
// renderCellTracks.
void ControlWidget::analyzeCellTracks() {
  logStream() << "sads" << endl;
  targets_->segmentation(SegmentationCall::readCellTracks);
}

// Sends the same view call as renderCellTracks but with 0 where that one passes 1. Keep the two
// arguments apart when changing either command.
void ControlWidget::tesselatesurface() {
  targets_->segmentation(SegmentationCall::generateSurfaceTesselation);
  targets_->view(ViewCall::updateSurfaceAndTracks, {0});
}

void ControlWidget::loadimage() { targets_->segmentation(SegmentationCall::loadImageStub); }

void ControlWidget::loadimage_overlap() { targets_->segmentation(SegmentationCall::removeOverlap); }

// The file is always chosen in the tesselation's own dialog.
void ControlWidget::loadsurface() {
  targets_->segmentation(SegmentationCall::openSurfaceTesselation, {QString()});
}

void ControlWidget::savesurface() {
  targets_->segmentation(SegmentationCall::saveSurfaceTesselation, {QString()});
}

void ControlWidget::loadOsteoclastData() {
  targets_->segmentation(SegmentationCall::loadImageStackManual);
}

void ControlWidget::saveOsteoclastData() {
  targets_->segmentation(SegmentationCall::saveDataManual);
}

// Interactively there is no data set directory (it comes only from the command
// line): the pipeline would resolve its files against the filesystem root.
void ControlWidget::butlerOsteoclastData() {
  // The null test must stand first: the short circuit keeps dataDirectory from being read through
  // a null pointer. In both cases the command ends with a log line and no dialog, and the pipeline
  // is not started.
  if (!surfaceTesselation || surfaceTesselation->dataDirectory.isEmpty()) {
    logStream() << "initiate butler: no data set directory was given on the command line; "
                   "nothing analysed."
                << endl;
    return;
  }
  targets_->segmentation(SegmentationCall::analyzeDatasetBatch);
}

void ControlWidget::segmentAnalyze() { targets_->segmentation(SegmentationCall::segmentAnalyze); }

// --------------------------------------------------------------------- grid

void ControlWidget::generategrid() { targets_->grid(GridCall::generateSphericalGrid); }

void ControlWidget::finitevolume() { targets_->grid(GridCall::runFiniteVolume); }

// The import reads its own fixed path; the name is not used.
void ControlWidget::readgrid() {
  targets_->grid(GridCall::readQhullGrid, {QStringLiteral("null")});
}

// The same request, with the same arguments, that integritycheck sends before and after its own
// count. Used alone it shows no box.
void ControlWidget::testgridintegrity() {
  targets_->grid(GridCall::surfaceGridIntegrityCheck, {1, 0});
}

// The value is passed on as it comes; no range is checked at this point.
void ControlWidget::setDatasetIndex(int value) {
  targets_->grid(GridCall::setDatasetIndex, {value});
}

void ControlWidget::computetetragrid() { targets_->grid(GridCall::computeDualTetraGrid); }

void ControlWidget::displayparams() { targets_->grid(GridCall::testLineTriangleIntersection); }

// The dual grid is computed before the view is told to draw, so the picture follows the new
// computation. loadsurfaceforgridgen sends the same drawing call without computing.
void ControlWidget::surfanygeom() {
  targets_->grid(GridCall::computeSurfaceDualGrid);
  targets_->view(ViewCall::drawtesselation_voronoi, {0});
}

void ControlWidget::surfanygeom_volume() { targets_->grid(GridCall::generate_initialize_anygeom); }

// Asks for a name, starting in the current directory with no file filter. An empty name means the
// dialog was cancelled, and then the grid receives no call.
void ControlWidget::savegrid() {
  const QString name =
      prompts().saveFileName(this, tr("Save Grid"), QDir::currentPath(), QString());
  if (name.isEmpty()) return;
  targets_->grid(GridCall::savevoro, {name});
}

// Mirrors savegrid. Returning on an empty name matters more here, since a cancelled dialog must
// leave the present grid in place.
void ControlWidget::loadgrid() {
  const QString name =
      prompts().openFileName(this, tr("Open Grid"), QDir::currentPath(), QString());
  if (name.isEmpty()) return;
  targets_->grid(GridCall::loadvoro, {name});
}

// Both files are needed: a grid file alone would replace the current grid
// with one that has no results to show.
void ControlWidget::loadsimulationresultdata() {
  // Both dialogs open in turn even if the first is cancelled, because the answers are tested
  // together below.
  const QString simulation =
      prompts().openFileName(this, tr("Load Simulation Data"), QDir::currentPath(), QString());
  const QString gridName =
      prompts().openFileName(this, tr("Load Corresponding Grid"), QDir::currentPath(), QString());
  if (simulation.isEmpty() || gridName.isEmpty()) {
    logStream() << "ERROR: Unable to load files." << endl;
    return;
  }
  // The simulation file comes first and the grid file second. Both are plain strings, so swapping
  // them would still compile.
  targets_->grid(GridCall::loadSimulationData, {simulation, gridName});
  // Shows the loaded file's path in the tool bar, which takes ownership of the label. Each further
  // load appends one more label.
  displayGridToolBar->addWidget(new QLabel(simulation));
}

// Counts the mutual-neighbourhood faults and reports them in a box, with the surface check run
// once before and once after.
void ControlWidget::integritycheck() {
  targets_->grid(GridCall::surfaceGridIntegrityCheck, {1, 0});
  int areaFaults = 0;
  // Two results come from one call: the connection count is returned and the area count is written
  // through the pointer. Starting areaFaults at 0 gives the box a defined number even if the call
  // leaves it alone.
  const int connectionFaults = targets_->grid(GridCall::gridIntegrityCheck, {1}, &areaFaults);
  // Each arg() applies to its own literal before the parts are joined, so both can use %1. With 2
  // connection and 5 area faults the lines end in "= 2" and "= 5".
  const QString text = QStringLiteral("Number of mutual neighborhood inconsistencies:\n") +
                       QStringLiteral(" - connection = %1\n").arg(connectionFaults) +
                       QStringLiteral(" - area       = %1\n").arg(areaFaults);
  prompts().about(this, tr("GridIntegrityCheck"), text);
  targets_->grid(GridCall::surfaceGridIntegrityCheck, {1, 0});
}

// Offers 500 and accepts 100 to 100000. Only the parameter is stored; no grid is generated here.
// Without a grid object the answer is dropped.
void ControlWidget::setelementnumber() {
  const auto value = prompts().integer(this, tr("Parameter definition"),
                                       tr("Enter number of vertices in initial cubic domain:"), 500,
                                       100, 100000, 1);
  if (value && grid) grid->NumberOfElementsInCube = *value;
}

// The condition tests whether there was an answer, not how large it is, so an entered 0 is stored
// like the values up to 5.
void ControlWidget::setrefinement() {
  const auto value =
      prompts().integer(this, tr("Parameter definition"),
                        tr("Enter number of steps of recursive refinement:"), 0, 0, 5, 1);
  if (value && grid) grid->NumberOfRefinementSteps = *value;
}

// Starts at 1.5 and is limited to 0.8 to 3.0. As with the other two parameters, a cancelled dialog
// leaves the old factor untouched.
void ControlWidget::setsurfaceadjustment() {
  const auto value = prompts().number(this, tr("Parameter definition"),
                                      tr("Enter surface adjustment factor:"), 1.5, 0.8, 3.0, 2);
  if (value && grid) grid->SurfaceAdjustment = *value;
}

void ControlWidget::gridStatistics() { logStream() << " to be implemented ... " << endl; }

// --------------------------------------------------------------------- view

void ControlWidget::changeplane(int zint) { targets_->view(ViewCall::changeplane, {zint}); }

void ControlWidget::drawVoronoi() { targets_->view(ViewCall::drawVoronoi); }

// Each trigger sends two view calls in this order, whichever way the grid was switched.
void ControlWidget::togglegridon() {
  targets_->view(ViewCall::togglegridon);
  targets_->view(ViewCall::showCornerOrderingTest);
}

void ControlWidget::togglesurfon() { targets_->view(ViewCall::togglesurfon); }

void ControlWidget::toggleDataRenderingon() { targets_->view(ViewCall::setDataRenderingOn); }

void ControlWidget::toggleFVdisplay() { targets_->view(ViewCall::toggleFVdisplay); }

void ControlWidget::setcheckstatus_gridlayer() {
  targets_->view(ViewCall::setcheckstatus_gridlayer);
}

void ControlWidget::setcheckstatus_wholegrid() {
  targets_->view(ViewCall::setcheckstatus_wholegrid);
}

void ControlWidget::setcheckstatus_membrane() { targets_->view(ViewCall::setcheckstatus_membrane); }

void ControlWidget::toggletimespace() { targets_->view(ViewCall::toggletimespace); }

// The menu-style action and the tool-bar icon both end here. No check state is passed along, so
// the view has to keep and flip its own flag.
void ControlWidget::toggleVolumewire() { targets_->view(ViewCall::toggleVolumewire); }

void ControlWidget::toggleSurfwire() { targets_->view(ViewCall::toggleSurfwire); }

void ControlWidget::toggleExtracellularGrid() { targets_->view(ViewCall::toggleExtracellularGrid); }

void ControlWidget::toggleNeighbors() { targets_->view(ViewCall::toggleNeighbors); }

void ControlWidget::toggleInnerSurfFilled() { targets_->view(ViewCall::toggleInnerSurfFilled); }

void ControlWidget::toggleVertices() { targets_->view(ViewCall::toggleVertices); }

void ControlWidget::selectionTool() { targets_->view(ViewCall::selectionTool); }

// Sets the index only; the next view command shows it.
void ControlWidget::setZintxx() {
  // Accepts 0 to 5000. The test is for an answer, so 0 is sent as a valid index, while a cancelled
  // dialog sends nothing.
  const auto value = prompts().integer(this, tr("Set"), tr("zintxx"), 0, 0, 5000, 1);
  if (value) targets_->view(ViewCall::setZint, {*value});
}

void ControlWidget::renderCellTracks() { targets_->view(ViewCall::updateSurfaceAndTracks, {1}); }

void ControlWidget::renderVoronoiOn() { targets_->view(ViewCall::renderVoronoiOn); }

void ControlWidget::renderTetraOn() { targets_->view(ViewCall::renderTetraOn); }

// Called for each change of the slider, also repeatedly while it is dragged, with values from 0 to
// 30. Work placed behind this call has to be quick enough for that.
void ControlWidget::sweepslot(int value) { targets_->view(ViewCall::sweepslot, {value}); }

// Nothing is loaded: it shows the surface the grid was built on.
void ControlWidget::loadsurfaceforgridgen() {
  targets_->view(ViewCall::drawtesselation_voronoi, {0});
}

void ControlWidget::toggleClipPlane0On() { targets_->view(ViewCall::toggleClipPlane0On); }

void ControlWidget::toggleClipPlane1On() { targets_->view(ViewCall::toggleClipPlane1On); }

void ControlWidget::toggleClipPlane2On() { targets_->view(ViewCall::toggleClipPlane2On); }

void ControlWidget::toggleClipPlaneFix() { targets_->view(ViewCall::toggleClipPlaneFix); }

void ControlWidget::toggleMoveClipPlane() { targets_->view(ViewCall::toggleMoveClipPlane); }

void ControlWidget::toggleBlending() { targets_->view(ViewCall::toggleBlending); }

void ControlWidget::toggleLighting() { targets_->view(ViewCall::toggleLighting); }

void ControlWidget::toggleSurfaceFilling() { targets_->view(ViewCall::toggleSurfaceFilling); }

void ControlWidget::toggleDrawSurface() { targets_->view(ViewCall::toggleDrawSurface); }

void ControlWidget::toggleDrawTracks() { targets_->view(ViewCall::toggleDrawTracks); }

void ControlWidget::toggleDrawAllTracks() { targets_->view(ViewCall::toggleDrawAllTracks); }

// ------------------------------------------------------------ own windows

void ControlWidget::drawdatagraph() {
  // Each call opens another top-level window, as the null parent shows. dataGraph points to the
  // latest one only; dataGraphs_ keeps the pointers of all, so the earlier windows stay reachable.
  dataGraph = new datagraph(nullptr, grid);
  dataGraphs_.append(dataGraph);
  dataGraph->resize(600, 800);
  dataGraph->show();
}

// The check mark has already flipped when this runs.
void ControlWidget::toggleScreenMode() {
  if (toggleScreenModeAct->isChecked())
    showNormal();
  else
    showFullScreen();
}

void ControlWidget::about() {
  // The date is joined on outside tr(), which needs a constant source text: a string that changed
  // daily would match no translation.
  const QString text =
      tr("<b>Quorvel</b> : segmentation, cell tracking and Voronoi grids for two-photon "
         "z-stacks of cells<p>Version ") +
      QDate::currentDate().toString(Qt::TextDate);
  prompts().about(this, tr("About"), text);
}

// ----------------------------------------------------- reached by nothing

void ControlWidget::surface1() {}

void ControlWidget::start() {}

void ControlWidget::changetimepoint(int) {}

void ControlWidget::save() {}

void ControlWidget::setdegreeofstrangeness(int) {}

void ControlWidget::drawPoints() {}

void ControlWidget::vtkvisual() {}
