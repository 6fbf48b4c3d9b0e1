// The three objects the main window's commands forward to (the image-analysis
// widget, the grid, the view), reached through one seam so that tests can
// record which calls a command makes and in what order. The live targets call
// the main window's objects; a missing object (no view in batch mode) makes
// its calls do nothing.
#pragma once

#include <QString>
#include <memory>
#include <utility>

class ControlWidget;

namespace quorvel {

// clang-format off
// Methods without arguments, named as on their objects.
#define QUORVEL_SEGMENTATION_PLAIN_CALLS(X)                                               \
  X(controlLowImageQualitySegmentation) X(loadSingleImageStub) X(readCellTracks)          \
  X(generateSurfaceTesselation) X(loadImageStub) X(removeOverlap) X(loadImageStackManual) \
  X(saveDataManual) X(analyzeDatasetBatch) X(segmentAnalyze)
#define QUORVEL_GRID_PLAIN_CALLS(X)                                   \
  X(generateSphericalGrid) X(runFiniteVolume) X(computeDualTetraGrid) \
  X(computeSurfaceDualGrid) X(generate_initialize_anygeom)
#define QUORVEL_VIEW_PLAIN_CALLS(X)                                                        \
  X(drawVoronoi) X(togglegridon) X(showCornerOrderingTest) X(togglesurfon)                 \
  X(toggleFVdisplay) X(setcheckstatus_gridlayer) X(setcheckstatus_wholegrid)               \
  X(setcheckstatus_membrane) X(toggletimespace) X(toggleVolumewire) X(toggleSurfwire)      \
  X(toggleExtracellularGrid) X(toggleNeighbors) X(toggleInnerSurfFilled) X(toggleVertices) \
  X(selectionTool) X(renderVoronoiOn) X(renderTetraOn) X(toggleClipPlane0On)               \
  X(toggleClipPlane1On) X(toggleClipPlane2On) X(toggleClipPlaneFix) X(toggleMoveClipPlane) \
  X(toggleBlending) X(toggleLighting) X(toggleSurfaceFilling) X(toggleDrawSurface)         \
  X(toggleDrawTracks) X(toggleDrawAllTracks)

// Calls with arguments (CallArgs says which fields they read) or a result.
#define QUORVEL_SEGMENTATION_ARG_CALLS(X)                           \
  X(trackCells) X(openSurfaceTesselation) X(saveSurfaceTesselation)
#define QUORVEL_GRID_ARG_CALLS(X)                                                      \
  X(readQhullGrid) X(loadSimulationData) X(surfaceGridIntegrityCheck) X(savevoro)      \
  X(loadvoro) X(setDatasetIndex) X(gridIntegrityCheck) X(testLineTriangleIntersection)
// setZint and setDataRenderingOn write the view's fields of those names.
#define QUORVEL_VIEW_ARG_CALLS(X)                                                       \
  X(changeplane) X(showTimeCourse) X(drawtesselation_voronoi) X(updateSurfaceAndTracks) \
  X(sweepslot) X(setZint) X(setDataRenderingOn)

// clang-format on

#define QUORVEL_CALL_ENUMERATOR(name) name,
enum class SegmentationCall {
  QUORVEL_SEGMENTATION_PLAIN_CALLS(QUORVEL_CALL_ENUMERATOR)
      QUORVEL_SEGMENTATION_ARG_CALLS(QUORVEL_CALL_ENUMERATOR)
};
enum class GridCall {
  QUORVEL_GRID_PLAIN_CALLS(QUORVEL_CALL_ENUMERATOR) QUORVEL_GRID_ARG_CALLS(QUORVEL_CALL_ENUMERATOR)
};
enum class ViewCall {
  QUORVEL_VIEW_PLAIN_CALLS(QUORVEL_CALL_ENUMERATOR) QUORVEL_VIEW_ARG_CALLS(QUORVEL_CALL_ENUMERATOR)
};
#undef QUORVEL_CALL_ENUMERATOR

const char* callName(SegmentationCall call);
const char* callName(GridCall call);
const char* callName(ViewCall call);

// Arguments in the called method's order: numbers first, then names.
struct CallArgs {
  CallArgs() = default;
  CallArgs(int a_, int b_ = 0) : a(a_), b(b_) {}
  CallArgs(QString name_, QString name2_ = QString())
      : name(std::move(name_)), name2(std::move(name2_)) {}

  int a = 0;
  int b = 0;
  QString name;
  QString name2;
};

class CommandTargets {
 public:
  virtual ~CommandTargets() = default;
  virtual void segmentation(SegmentationCall call, const CallArgs& args = {}) = 0;
  // Returns the grid method's int result (0 when it has none); `out` receives
  // its out-argument where it has one (gridIntegrityCheck's area faults).
  virtual int grid(GridCall call, const CallArgs& args = {}, int* out = nullptr) = 0;
  virtual void view(ViewCall call, const CallArgs& args = {}) = 0;
};

// Targets that call the objects the window holds at the moment of the call.
std::unique_ptr<CommandTargets> liveCommandTargets(ControlWidget& window);

}  // namespace quorvel
