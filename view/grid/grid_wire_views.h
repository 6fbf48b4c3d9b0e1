// The grid wire, cell and plane views: the Voronoi grid as wire with
// selectable layers and the inspection of one element; an overview of the
// sites, the surface vertices and the dual tetrahedra with their total
// volume; a plane section through the grid's tetrahedron ring; and the corner
// walk on six fixed points. Drawn through a GlSink with the log lines on a
// stream; the grid is read and never written.
//
// Loops are bounded by what the grid holds: counts are capped at the lengths
// of the record arrays they count, neighbour and corner counts at their
// capacities, and null sites, faces and corners are passed over. Without a
// grid only the opening log line is written.
#pragma once

#include <array>
#include <list>
#include <ostream>

#include "view/core/gl_sink.h"
#include "view/core/view_state.h"
#include "view/grid/tetra_edges.h"

class VoronoiGrid;
struct TetraNode;

namespace quorvel {

// What the wire view reads besides the grid: the view's layer switches and
// the element to inspect.
struct GridWireOptions {
  int element = -1;  // surface-1 vertex e, volume site e + 1500 and marker of site e
  bool verticesOn = true;
  bool tetraOn = false;
  bool voronoiOn = true;
  bool volumewire = false;
  bool surfwire = true;
  bool disf = false;  // surface-0 cells filled
  bool extracellularGrid = false;
  bool drawNeighbors = false;
  Colour3 startColour{1.0, 0.0, 0.0};  // colour-table entry 0
};

// The options of the view's state s for the element.
GridWireOptions gridWireOptionsOf(const GLViewState& s, int element);

// Volume sites of an inspection report sit this far after the element.
constexpr int kInspectedSiteOffset = 1500;

// The wire grids: surface links, vertex crosses with the edge-length and
// site reports, tetrahedra and surface triangles, Voronoi faces and surface
// dual edges, each layer as its switch selects.
void drawWireGrids(const VoronoiGrid* grid, const GridWireOptions& options, GlSink& sink,
                   std::ostream& log);

// The Voronoi layer of the wire grids without the layer switches: the
// surface dual edges (when surfwire), then every site's marker; faces and
// neighbour segments of the sites of a subdomain other than 0, for every such
// site when volumewire and otherwise only for the element, which is then
// reported (without subdomain and surface link) and gets spokes.
void drawVoronoiGridOld(const VoronoiGrid* grid, const GridWireOptions& options, GlSink& sink,
                        std::ostream& log);

// Sites, surface-0 vertices and every tetrahedron; tetrahedron `tetra` (none
// when outside the grid) emphasised with the tetrahedra that share a face
// with it. Reports the total tetrahedron volume.
void drawVoronoiAndTetra(const VoronoiGrid* grid, int tetra,
                         const std::array<Colour3, 20>& colorTable, GlSink& sink,
                         std::ostream& log);

// Cut points of a tetrahedron (corner positions x, y, z) with the plane
// z = zp, tested on the edges c0-c2, c0-c1, c0-c3, c1-c2, c3-c2, c1-c3 with
// strict tests (a plane through a corner cuts none of its edges); x and y in
// the order found. Returns the count (at most 4).
int tetraPlaneCuts(const double* const corners[4], double zp, PlaneCut out[4]);

// The plane z = plane / 30 through the tetrahedron ring: the first
// tetrahedron highlighted, the outline of every cut and the edges of every
// tetrahedron the plane cuts.
void drawPlaneSection(const std::list<TetraNode>* ring, int plane,
                      const std::array<Colour3, 20>& colorTable, GlSink& sink);

// The corner walk over the unit directions u[0..n-1] of face corners from
// their centre: from point 0, each step writes "c0=" with the current point
// and goes to the point j whose u_current x u_j points against `reference`
// with the largest u_current . u_j, until it comes back to point 0. Records
// the visited points in walk (n entries) and returns their count.
int walkCorners(const double (*u)[3], int n, const double* reference, int* walk, std::ostream& log);

// The corner walk on six fixed points: the points, their centre and the walk
// as segments; the visited points on the log.
void drawCornerOrderingTest(int viewIndex, GlSink& sink, std::ostream& log);

}  // namespace quorvel
