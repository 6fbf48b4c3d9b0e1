// The view's display-list builders. Each compiles one new list in this view's
// context through the immediate sink and returns its id.
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "view/core/gl_graphics.h"
#include "view/core/gl_sink.h"
#include "view/core/sort_by_value.h"
#include "view/grid/auxiliary_grid_views.h"
#include "view/grid/cell_report_views.h"
#include "view/grid/concentration_view.h"
#include "view/grid/grid_surface_view.h"
#include "view/grid/grid_wire_views.h"
#include "view/segmentation/cell_track_view.h"
#include "view/segmentation/segmentation_views.h"
#include "view/segmentation/time_course_view.h"

using quorvel::GlSink;
using quorvel::logStream;

namespace {
// Binds the free picture functions of the quorvel namespace to the state of one view. A builder
// gathers the grid, colours and flags it needs, wraps them in a callable for compileList and hands
// the new id to its caller, which has to store it in a list field or delete it. Many callables
// refer to locals or members by reference, so the builders rely on compileList running the
// callable before it returns. A list is frozen once compiled: a changed flag or index shows only
// after the builder has run again.
void nothing(GlSink&) {}

using ColourTable = std::array<quorvel::Colour3, 20>;

// A grid picture of one element (or tetrahedron) in the colours of the table,
// with its text on the log.
using ElementPicture = void (*)(const VoronoiGrid*, int, const ColourTable&, GlSink&,
                                std::ostream&);
// Adapts the shared signature of the element pictures to the one compileList takes. The callable
// refers to table without copying it, so the table must live until the callable has run; the
// builders pass the member colorTable. A null grid is handed on unchanged.
std::function<void(GlSink&)> elementPicture(ElementPicture draw, const VoronoiGrid* g, int e,
                                            const ColourTable& table) {
  // The pointer, grid and index are copied because these parameters end with this function.
  // Capturing the reference parameter by reference binds to the caller's array itself, so the
  // callable stays valid after the return.
  return [draw, g, e, &table](GlSink& sink) { draw(g, e, table, sink, logStream()); };
}

// A grid picture in the colours of the table, with its text on the log.
using TablePicture = void (*)(const VoronoiGrid*, const ColourTable&, GlSink&, std::ostream&);
// Counterpart of elementPicture for pictures without an element index, with the same lifetime rule
// for table. The log stream is fetched when the callable runs, not when it is made.
std::function<void(GlSink&)> tablePicture(TablePicture draw, const VoronoiGrid* g,
                                          const ColourTable& table) {
  return [draw, g, &table](GlSink& sink) { draw(g, table, sink, logStream()); };
}
}  // namespace

// ----- grid views -----
GLuint GLGraphics::drawTetraListRed(int e) {
  // The qualifier is needed here and in the builders below: inside the class the bare name would
  // find the member function and not the free picture function.
  return compileList(elementPicture(quorvel::drawTetraListRed, grid, e, colorTable));
}
GLuint GLGraphics::drawEdgeListAngles(int e) {
  return compileList(elementPicture(quorvel::drawEdgeListAngles, grid, e, colorTable));
}
GLuint GLGraphics::drawTetraListBlue(int e) {
  return compileList(elementPicture(quorvel::drawTetraListBlue, grid, e, colorTable));
}
GLuint GLGraphics::drawEdgeList(int e) {
  return compileList(elementPicture(quorvel::drawEdgeList, grid, e, colorTable));
}
GLuint GLGraphics::drawVoronoiexeDomain(int e) {
  return compileList(elementPicture(quorvel::drawVoronoiDomainCells, grid, e, colorTable));
}
GLuint GLGraphics::drawVoronoiexeQHULL(int e) {
  return compileList(elementPicture(quorvel::drawVoronoiQhull, grid, e, colorTable));
}
GLuint GLGraphics::drawGridPoints() {
  // Members cannot be named in a capture list, so they are bound to locals first; the callable
  // then holds just what the picture reads and not the whole view.
  const VoronoiGrid* g = grid;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList([g, &table](GlSink& sink) { quorvel::drawGridPoints(g, table, sink); });
}
GLuint GLGraphics::drawVoronoiAndTetra(int tetra) {
  return compileList(elementPicture(quorvel::drawVoronoiAndTetra, grid, tetra, colorTable));
}
// Besides compiling, this builder changes the view: it switches drawwholegrid on and takes over
// the zdouble and currentTimepoint that the picture reports. The layer and surface flags are
// copied into the options beforehand.
GLuint GLGraphics::drawtetragridDL(int z, int t) {
  quorvel::ConcentrationViewOptions options;
  options.z = z;
  options.t = t;
  options.drawgridlayer = drawgridlayer;
  options.drawsurface = drawsurface;
  const VoronoiGrid* g = grid;
  quorvel::ConcentrationViewState state;
  drawwholegrid = true;
  // state is captured by reference because the picture's result has no other way out of a callable
  // that returns void.
  const GLuint id = compileList([g, &options, &state](GlSink& sink) {
    state = quorvel::drawConcentrationView(g, options, sink, logStream());
  });
  // These copies must follow compileList; before it has run the callable, state still holds its
  // initial values.
  zdouble = state.zdouble;
  currentTimepoint = state.currentTimepoint;
  return id;
}
GLuint GLGraphics::XdrawVoronoisurfexe(int e) {
  return compileList(elementPicture(quorvel::drawSurfaceVoronoiCells, grid, e, colorTable));
}
GLuint GLGraphics::drawVoronoiexeAll(int e) {
  const VoronoiGrid* g = grid;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList([g, e, &table](GlSink& sink) {
    // Same picture function as in drawVoronoiexe; the two builders differ only in passing 0 and
    // true here against 2 and false there.
    quorvel::drawVoronoiCells(g, e, 0, true, table, sink, logStream());
  });
}
GLuint GLGraphics::drawVoronoiexe(int e) {
  const VoronoiGrid* g = grid;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList([g, e, &table](GlSink& sink) {
    quorvel::drawVoronoiCells(g, e, 2, false, table, sink, logStream());
  });
}
GLuint GLGraphics::drawsurfVoronoiexe(int e) {
  return compileList(elementPicture(quorvel::drawSurfVoronoi, grid, e, colorTable));
}
GLuint GLGraphics::drawOuterVoronoiVertexCrosses() {
  const VoronoiGrid* g = grid;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList([g, &table](GlSink& sink) {
    // innervorosize is read here, before the picture function receives the grid, so the null check
    // has to stand in this argument. A missing grid gives 0, the value drawVoronoiVertexCrosses
    // passes.
    quorvel::drawSiteCrosses(g, g != nullptr ? g->innervorosize : 0, 0.015, table, sink);
    // A line width set inside a display list stays in force after the replay, so the list ends by
    // setting it to 1 for whatever is drawn next.
    sink.lineWidth(1);
  });
}
GLuint GLGraphics::drawVoronoiVertexCrosses() {
  const VoronoiGrid* g = grid;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList(
      [g, &table](GlSink& sink) { quorvel::drawSiteCrosses(g, 0, 0.015, table, sink); });
}
GLuint GLGraphics::drawVoronoiListOld(int e) {
  return compileList(elementPicture(quorvel::drawSiteNodeRing, grid, e, colorTable));
}
GLuint GLGraphics::drawGridAndMarkerPoints() {
  const VoronoiGrid* g = grid;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList(
      [g, &table](GlSink& sink) { quorvel::drawGridAndMarkerPoints(g, table, sink); });
}
GLuint GLGraphics::drawsurfpoints() {
  return compileList(tablePicture(quorvel::drawSurfPoints, grid, colorTable));
}
GLuint GLGraphics::drawvoronoibg() {
  return compileList(tablePicture(quorvel::drawVoronoiBackground, grid, colorTable));
}
// No length travels with values, so the caller must supply as many numbers as drawPointCloud reads
// and keep them alive during the call. The colour is entry 2 of the table; drawPointCloudRed takes
// entry 0.
GLuint GLGraphics::drawPointCloudBlue(const double* values) {
  const quorvel::Colour3 c = colorTable[2];
  return compileList([values, c](GlSink& sink) { quorvel::drawPointCloud(values, c, sink); });
}
GLuint GLGraphics::drawPointCloudRed(const double* values) {
  const quorvel::Colour3 c = colorTable[0];
  return compileList([values, c](GlSink& sink) { quorvel::drawPointCloud(values, c, sink); });
}
GLuint GLGraphics::drawVoronoiSurfaceFV(int z) {
  const VoronoiGrid* g = grid;
  return compileList(
      [g, z](GlSink& sink) { quorvel::drawVoronoiSurfaceFV(g, z, sink, logStream()); });
}
GLuint GLGraphics::drawVoronoiGridOld(int e) {
  // The options are collected from this view and e before compiling starts. The callable refers to
  // this local, which lives until the builder returns.
  const quorvel::GridWireOptions o = quorvel::gridWireOptionsOf(*this, e);
  const VoronoiGrid* g = grid;
  return compileList(
      [g, &o](GlSink& sink) { quorvel::drawVoronoiGridOld(g, o, sink, logStream()); });
}
GLuint GLGraphics::drawSurfaceVertexCrosses() {
  const VoronoiGrid* g = grid;
  return compileList(
      [g](GlSink& sink) { quorvel::drawSurfaceVertexCrosses(g, sink, logStream()); });
}
GLuint GLGraphics::drawtetrawiregrid() {
  const VoronoiGrid* g = grid;
  // Both flags are copied at build time, so toggling them later leaves this list as it is until it
  // is rebuilt.
  const bool vw = volumewire, sw = surfwire;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList([g, vw, sw, &table](GlSink& sink) {
    quorvel::drawTetraWireGrid(g, vw, sw, table, sink, logStream());
  });
}
GLuint GLGraphics::drawWireGrids(int element) {
  const quorvel::GridWireOptions o = quorvel::gridWireOptionsOf(*this, element);
  const VoronoiGrid* g = grid;
  return compileList([g, &o](GlSink& sink) { quorvel::drawWireGrids(g, o, sink, logStream()); });
}
// The index is ignored, so the viewIndex passed by showSurfaceDebug does not select anything here.
GLuint GLGraphics::drawSurfaceDebug(int) {
  const VoronoiGrid* g = grid;
  return compileList([g](GlSink& sink) { quorvel::drawSurfaceDebug(g, sink, logStream()); });
}

GLuint GLGraphics::drawtesselation_voronoiDL(int z) {
  quorvel::GridSurfaceWireOptions options;
  options.site = z;
  // zintnb is static: after sweepslot(3) in one view, the next rebuild in another view uses
  // neighbour 3 too, while lists already compiled keep the old one.
  options.neighbour = zintnb;
  options.volumewire = volumewire;
  const VoronoiGrid* g = grid;
  return compileList(
      [g, &options](GlSink& sink) { quorvel::drawGridSurfaceWire(g, options, sink, logStream()); });
}

// z is accepted for the builder convention; the filled surface has no index.
GLuint GLGraphics::drawtesselation_voronoi_fillsurface(int) {
  const VoronoiGrid* g = grid;
  // The value is baked into the list, so a fade needs a rebuild for each step, as sweepScreenshots
  // does.
  const double t = transparency;
  return compileList(
      [g, t](GlSink& sink) { quorvel::drawGridSurfaceFill(g, t, sink, logStream()); });
}

GLuint GLGraphics::drawVoronoiexeSurfaces() {
  return compileList(tablePicture(quorvel::drawVoronoiSurfaces, grid, colorTable));
}
GLuint GLGraphics::drawCornerOrderingTest() {
  const int index = viewIndex;
  return compileList(
      [index](GlSink& sink) { quorvel::drawCornerOrderingTest(index, sink, logStream()); });
}

GLuint GLGraphics::drawPlaneSection(int plane) {
  // The address of the node list may be formed only from an existing grid; otherwise the picture
  // function gets a null ring. Just the pointer is passed, so no nodes are copied.
  const std::list<TetraNode>* ring = grid != nullptr ? &grid->tetraNodeList : nullptr;
  const std::array<quorvel::Colour3, 20>& table = colorTable;
  return compileList(
      [ring, plane, &table](GlSink& sink) { quorvel::drawPlaneSection(ring, plane, table, sink); });
}

// ----- segmentation data views -----

// Without a SurfaceTesselation (the data-graph window's element view) the
// segmentation builders compile an empty list.

GLuint GLGraphics::drawtesselationNormalized() {
  // This check must come before centerOfGC is read below. The caller still receives an id to
  // store, so the previous picture is replaced by an empty one.
  if (surfaceTesselation == nullptr) return compileList(nothing);
  const quorvel::TesselationView t =
      quorvel::tesselationViewOf(surfaceTesselation, tesselationCentre);
  const std::array<double, 3>& g = surfaceTesselation->centerOfGC;
  const quorvel::Point3d centerOfGC{g[0], g[1], g[2]};
  return compileList([&t, centerOfGC](GlSink& sink) {
    quorvel::drawTesselationNormalized(t, centerOfGC, sink, logStream());
  });
}

// The argument is ignored: the track number that updateSurfaceAndTracks passes affects
// drawCellTracks alone. The view is built around tesselationCentre, which that command refreshes
// first.
GLuint GLGraphics::drawtesselation(int) {
  if (surfaceTesselation == nullptr) return compileList(nothing);
  const quorvel::TesselationView t =
      quorvel::tesselationViewOf(surfaceTesselation, tesselationCentre);
  return compileList([&t](GlSink& sink) { quorvel::drawTesselation(t, sink, logStream()); });
}

GLuint GLGraphics::drawMicroscopyDataDL(int) {
  const SurfaceTesselation* st = surfaceTesselation;
  if (st == nullptr) return compileList(nothing);
  return compileList([st](GlSink& sink) {
    quorvel::drawMicroscopyData(st->surfaceShell, st->xrange, st->yrange, st->nslices, sink,
                                logStream());
  });
}

GLuint GLGraphics::drawTestTriangle() {
  return compileList([](GlSink& sink) { quorvel::drawTestTriangle(sink, logStream()); });
}

GLuint GLGraphics::drawSelectionTool(quorvel::Point3d position) {
  return compileList(
      [position](GlSink& sink) { quorvel::drawSelectionTool(position, sink, logStream()); });
}

GLuint GLGraphics::drawCellTracks(int selected) {
  const SurfaceTesselation* st = surfaceTesselation;
  if (st == nullptr) return compileList(nothing);
  quorvel::CellTrackView v;
  // The table is passed by address and not copied, so the SurfaceTesselation must stay unchanged
  // while the list compiles.
  v.trackTable = &st->trackTable;
  v.MaxTrackNo = st->MaxTrackNo;
  v.NumOfTimesteps = st->NumOfTimesteps;
  v.Averagedist2nb = st->Averagedist2nb;
  v.centre = tesselationCentre;
  v.showAllTracks = showAllTracks;
  return compileList(
      [&v, selected](GlSink& sink) { quorvel::drawCellTracks(v, selected, sink, logStream()); });
}

GLuint GLGraphics::drawTimeCourse(int z) {
  // The data-graph window's element view has no segmentation data.
  if (surfaceTesselation == nullptr) return compileList(nothing);
  const SurfaceTesselation* st = surfaceTesselation;
  // The tracker keeps its own extent; a loaded stack's xrange is no scale
  // for the time course.
  return compileList([st, z](GlSink& sink) {
    quorvel::drawTimeCourse(st->timeCourseObjects, st->timeCourseXRange, z, sink, logStream());
  });
}

// Forwards to the free function of the same name; without the qualifier it would call itself. Both
// arrays are reordered in place: ids 7, 8, 9 with keys 2, 1, 1 become 8, 9, 7 with keys 1, 1, 2,
// and 3 is returned.
int GLGraphics::sortByValue(int* ids, double* keys, int n) {
  return quorvel::sortByValue(ids, keys, n);
}
