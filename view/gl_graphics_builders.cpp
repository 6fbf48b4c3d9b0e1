// The view's display-list builders. Each compiles one new list in this view's
// context through the immediate sink and returns its id. The grid pictures are
// empty lists until their drawing is written.
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "view/gl_graphics.h"
#include "view/gl_sink.h"
#include "view/segmentation_views.h"
#include "view/sort_by_value.h"
#include "view/time_course_view.h"

using quorvel::GlSink;
using quorvel::logStream;

namespace {
// The drawing callback for a list without content: it leaves the sink untouched, while compileList
// still receives something to call and the builder still has an id to return.
void nothing(GlSink&) {}
}  // namespace

// ----- grid views -----
GLuint GLGraphics::drawTetraListRed(int) { return compileList(nothing); }
GLuint GLGraphics::drawEdgeListAngles(int) { return compileList(nothing); }
GLuint GLGraphics::drawTetraListBlue(int) { return compileList(nothing); }
GLuint GLGraphics::drawEdgeList(int) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiexeDomain(int) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiexeQHULL(int) { return compileList(nothing); }
GLuint GLGraphics::drawGridPoints() { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiAndTetra(int) { return compileList(nothing); }
GLuint GLGraphics::drawtetragridDL(int, int) { return compileList(nothing); }
GLuint GLGraphics::XdrawVoronoisurfexe(int) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiexeAll(int) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiexe(int) { return compileList(nothing); }
GLuint GLGraphics::drawsurfVoronoiexe(int) { return compileList(nothing); }
GLuint GLGraphics::drawOuterVoronoiVertexCrosses() { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiVertexCrosses() { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiListOld(int) { return compileList(nothing); }
GLuint GLGraphics::drawGridAndMarkerPoints() { return compileList(nothing); }
GLuint GLGraphics::drawsurfpoints() { return compileList(nothing); }
GLuint GLGraphics::drawvoronoibg() { return compileList(nothing); }
GLuint GLGraphics::drawPointCloudBlue(const double*) { return compileList(nothing); }
GLuint GLGraphics::drawPointCloudRed(const double*) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiSurfaceFV(int) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiGridOld(int) { return compileList(nothing); }
GLuint GLGraphics::drawSurfaceVertexCrosses() { return compileList(nothing); }
GLuint GLGraphics::drawtetrawiregrid() { return compileList(nothing); }
GLuint GLGraphics::drawWireGrids(int) { return compileList(nothing); }
GLuint GLGraphics::drawSurfaceDebug(int) { return compileList(nothing); }
GLuint GLGraphics::drawtesselation_voronoiDL(int) { return compileList(nothing); }
GLuint GLGraphics::drawtesselation_voronoi_fillsurface(int) { return compileList(nothing); }
GLuint GLGraphics::drawVoronoiexeSurfaces() { return compileList(nothing); }
GLuint GLGraphics::drawCornerOrderingTest() { return compileList(nothing); }
GLuint GLGraphics::drawPlaneSection(int) { return compileList(nothing); }

// ----- segmentation data views -----

GLuint GLGraphics::drawtesselationNormalized() { return compileList(nothing); }

GLuint GLGraphics::drawtesselation(int) { return compileList(nothing); }

GLuint GLGraphics::drawMicroscopyDataDL(int) { return compileList(nothing); }

// The quorvel:: prefix is needed here and in the builders below: inside a member function the bare
// name would find the member of the same name, which hides the free function.
GLuint GLGraphics::drawTestTriangle() {
  return compileList([](GlSink& sink) { quorvel::drawTestTriangle(sink, logStream()); });
}

// The position is captured by value, so the callback works on its own copy and does not refer to
// this function's parameter.
GLuint GLGraphics::drawSelectionTool(quorvel::Point3d position) {
  return compileList(
      [position](GlSink& sink) { quorvel::drawSelectionTool(position, sink, logStream()); });
}

GLuint GLGraphics::drawCellTracks(int) { return compileList(nothing); }

// The null test has to come before the callback is built, because the callback reads
// timeCourseObjects and xrange through the pointer. A display list keeps what was drawn when it
// was compiled, so a change of z or of the objects shows only after a new list has been built.
GLuint GLGraphics::drawTimeCourse(int z) {
  // The data-graph window's element view has no segmentation data.
  if (surfaceTesselation == nullptr) return compileList(nothing);
  // A local pointer to const lets the callback capture just this pointer and z instead of the
  // whole view, and keeps it from modifying the segmentation data through it.
  const SurfaceTesselation* st = surfaceTesselation;
  return compileList([st, z](GlSink& sink) {
    quorvel::drawTimeCourse(st->timeCourseObjects, st->xrange, z, sink, logStream());
  });
}

// Forwards the arrays and the result unchanged. Without the prefix the call would find this member
// again and recurse without end.
int GLGraphics::sortByValue(int* ids, double* keys, int n) {
  return quorvel::sortByValue(ids, keys, n);
}
