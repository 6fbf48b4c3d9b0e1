/*
 * Turns call identifiers into names and into real method calls on the window's image-analysis
 * widget, grid and view. The call lists of the header are expanded twice here, once into the cases
 * of callName and once into the cases that invoke a method without arguments. Calls that take
 * arguments, return a result or write a field have cases written by hand. The live targets keep
 * only a reference to the window and fetch the object anew for each call.
 */
#include "shell/command_targets.h"

#include "grid/voronoi_grid.h"
#include "segmentation/surface_tesselation.h"
#include "shell/control_widget.h"
#include "view/core/gl_graphics.h"

namespace quorvel {

// The expansion relies on a local alias named Call, which each callName overload sets to its own
// enum.
#define QUORVEL_CALL_NAME(name) \
  case Call::name:              \
    return #name;

const char* callName(SegmentationCall call) {
  using Call = SegmentationCall;
  switch (call) {
    QUORVEL_SEGMENTATION_PLAIN_CALLS(QUORVEL_CALL_NAME)
    QUORVEL_SEGMENTATION_ARG_CALLS(QUORVEL_CALL_NAME)
  }
  // Reached only by a value that is not an enumerator, since both lists together cover the enum.
  return "?";
}

const char* callName(GridCall call) {
  using Call = GridCall;
  switch (call) {
    QUORVEL_GRID_PLAIN_CALLS(QUORVEL_CALL_NAME)
    QUORVEL_GRID_ARG_CALLS(QUORVEL_CALL_NAME)
  }
  return "?";
}

const char* callName(ViewCall call) {
  using Call = ViewCall;
  switch (call) {
    QUORVEL_VIEW_PLAIN_CALLS(QUORVEL_CALL_NAME)
    QUORVEL_VIEW_ARG_CALLS(QUORVEL_CALL_NAME)
  }
  return "?";
}
#undef QUORVEL_CALL_NAME

namespace {

// Needs both Call and target in scope. A method added to a plain list gets its case from here and
// must exist under the same name on the target.
#define QUORVEL_PLAIN_CALL(name) \
  case Call::name:               \
    target->name();              \
    break;

class LiveCommandTargets : public CommandTargets {
 public:
  explicit LiveCommandTargets(ControlWidget& window) : window_(window) {}

  void segmentation(SegmentationCall call, const CallArgs& args) override {
    using Call = SegmentationCall;
    // Read from the window on every call, so a pointer that has since been replaced or set to null
    // is respected.
    SurfaceTesselation* target = window_.surfaceTesselation;
    if (!target) return;
    switch (call) {
      QUORVEL_SEGMENTATION_PLAIN_CALLS(QUORVEL_PLAIN_CALL)
      case Call::trackCells:
        target->trackCells(args.a, args.b);
        break;
      case Call::openSurfaceTesselation:
        target->openSurfaceTesselation(args.name);
        break;
      case Call::saveSurfaceTesselation:
        target->saveSurfaceTesselation(args.name);
        break;
    }
  }

  int grid(GridCall call, const CallArgs& args, int* out) override {
    using Call = GridCall;
    VoronoiGrid* target = window_.grid;
    if (!target) return 0;
    switch (call) {
      QUORVEL_GRID_PLAIN_CALLS(QUORVEL_PLAIN_CALL)
      case Call::readQhullGrid:
        target->readQhullGrid(args.name);
        break;
      case Call::loadSimulationData:
        target->loadSimulationData(args.name, args.name2);
        break;
      case Call::surfaceGridIntegrityCheck:
        return target->surfaceGridIntegrityCheck(args.a, args.b);
      case Call::savevoro: {
        // args is const, so the grid method is given a local copy that it may modify.
        QString name = args.name;
        target->savevoro(name);
        break;
      }
      case Call::loadvoro: {
        QString name = args.name;
        target->loadvoro(name);
        break;
      }
      case Call::setDatasetIndex:
        target->setDatasetIndex(args.a);
        break;
      case Call::gridIntegrityCheck: {
        // The method needs a real variable for its second result, while the caller may pass a null
        // out.
        int areaFaults = 0;
        const int n = target->gridIntegrityCheck(args.a, areaFaults);
        if (out) *out = areaFaults;
        return n;
      }
      case Call::testLineTriangleIntersection:
        return target->testLineTriangleIntersection();
    }
    // Cases that end in break have no result of their own and report 0, the same value as a
    // missing grid.
    return 0;
  }

  void view(ViewCall call, const CallArgs& args) override {
    using Call = ViewCall;
    GLGraphics* target = window_.glGraphics;
    if (!target) return;
    switch (call) {
      QUORVEL_VIEW_PLAIN_CALLS(QUORVEL_PLAIN_CALL)
      case Call::changeplane:
        target->changeplane(args.a);
        break;
      case Call::showTimeCourse:
        target->showTimeCourse(args.a);
        break;
      case Call::drawtesselation_voronoi:
        target->drawtesselation_voronoi(args.a);
        break;
      case Call::updateSurfaceAndTracks:
        target->updateSurfaceAndTracks(args.a);
        break;
      case Call::sweepslot:
        target->sweepslot(args.a);
        break;
      case Call::setZint:
        // This case and setDataRenderingOn assign a field directly and call no method of the view.
        target->zint = args.a;
        break;
      case Call::setDataRenderingOn:
        target->dataRenderingOn = true;
        break;
    }
  }

 private:
  ControlWidget& window_;
};
#undef QUORVEL_PLAIN_CALL

}  // namespace

// The result refers to the window without owning it, so it must not be used after the window is
// gone.
std::unique_ptr<CommandTargets> liveCommandTargets(ControlWidget& window) {
  return std::make_unique<LiveCommandTargets>(window);
}

}  // namespace quorvel
