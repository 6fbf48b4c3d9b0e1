// Inspection pictures of the grid's data: site and marker crosses, the
// tetrahedral and surface-triangle wire, the tetrahedron ring, and a test
// point cloud with the routine that fills it. Drawn through a GlSink with any
// text on a stream; the grid is read and never written. Counts are capped at
// the lengths of the arrays they count and null records are passed over.
#pragma once

#include <array>
#include <ostream>

#include "view/core/gl_sink.h"
#include "view/core/view_state.h"

class VoronoiGrid;
struct RingPoint;

namespace quorvel {

constexpr int kCubePointsPerAxis = 10;
constexpr int kCubePoints = kCubePointsPerAxis * kCubePointsPerAxis * kCubePointsPerAxis;

// Fills values[0..3*kCubePoints): x, then y, then z blocks of a 10^3 lattice
// from 0.1 to 1.0 (accumulated steps of 0.1), x varying fastest.
void generateCubePoints(double* values);

// Axes to (2, 0, 0), (0, 2, 0), (0, 0, 2) and the kCubePoints points of
// values as single points, all in colour c. Nothing but the axes without
// values.
void drawPointCloud(const double* values, const Colour3& c, GlSink& sink);

// Crosses of half-size h at the volume sites first .. vorosize - 1: entry 0
// of the table for surface-layer sites, entry 2 for the others.
void drawSiteCrosses(const VoronoiGrid* grid, int first, double h,
                     const std::array<Colour3, 20>& table, GlSink& sink);

// Sites with the surface-layer flag as green crosses 0.005; writes "c=" and
// their number.
void drawSurfaceVertexCrosses(const VoronoiGrid* grid, GlSink& sink, std::ostream& log);

// Site crosses 0.005, then the marker points as single points coloured by
// entry (site + 1) mod 20.
void drawGridAndMarkerPoints(const VoronoiGrid* grid, const std::array<Colour3, 20>& table,
                             GlSink& sink);

// Tetrahedra (width 0.5, when volumewire) and surface triangles (in
// (0, 0, 0.5), when surfwire) as wire, starting in entry 0.
void drawTetraWireGrid(const VoronoiGrid* grid, bool volumewire, bool surfwire,
                       const std::array<Colour3, 20>& table, GlSink& sink, std::ostream& log);

// The tetrahedron ring's edges in entry 2, node e with width 4; ends with
// "TOTALLENGTH=0".
void drawTetraListBlue(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                       GlSink& sink, std::ostream& log);

// The tetrahedron ring in entry 0 with "i=" per node and a report of node e
// (drawn again with width 4); then axes of length 3.
void drawTetraListRed(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                      GlSink& sink, std::ostream& log);

// The edge ring as segments in entry 2, node e reported and drawn again with
// width 4; then axes of length 0.5.
void drawEdgeList(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                  GlSink& sink, std::ostream& log);

// As drawEdgeList in entry 0; before node e's emphasis, one line per
// tetrahedron of the tetrahedron ring that has both of the edge's end points
// (the same point records) with the cosine of the angle between its two faces
// at the edge, their normals turned towards the tetrahedron's centre.
void drawEdgeListAngles(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                        GlSink& sink, std::ostream& log);

// Cosine between the normals (a - b) x (a - c) and (a - b) x (a - d) of the
// faces abc and abd, each turned to point towards the centre of abcd.
double edgeFaceAngleCosine(const RingPoint& a, const RingPoint& b, const RingPoint& c,
                           const RingPoint& d);

// Cells of the sites with a cell below z = -0.1 as filled faces (red for a
// subdomain, blue for none) with grey outlines.
void drawVoronoiSurfaceFV(const VoronoiGrid* grid, int z, GlSink& sink, std::ostream& log);

// Background points as small crosses, then the first surface-0-count of them
// as larger crosses.
void drawSurfPoints(const VoronoiGrid* grid, const std::array<Colour3, 20>& table, GlSink& sink,
                    std::ostream& log);

// Background points coloured by a random colour of their site's surface-0
// vertex (points of sites outside surface 0 are passed over), then the
// surface-0 vertices as flat crosses.
void drawVoronoiBackground(const VoronoiGrid* grid, const std::array<Colour3, 20>& table,
                           GlSink& sink, std::ostream& log);

// The qhull import: dual points, qhull vertices and the finite corners of
// region e as a closed chain of segments.
void drawVoronoiQhull(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                      GlSink& sink, std::ostream& log);

// Origin cross, site crosses coloured by subdomain, surface-0 vertices, then
// the records of surface 0's array between the counts of surfaces 0 and 1
// that the array holds.
void drawGridPoints(const VoronoiGrid* grid, const std::array<Colour3, 20>& table, GlSink& sink);

// Intersection lines, and the triangles and faces of vertex 0 of surface 1
// in both vertex arrays, with the corners of the second array's faces listed.
void drawSurfaceDebug(const VoronoiGrid* grid, GlSink& sink, std::ostream& log);

// The sites of the first two surface-site rows (row 1 only below z = 0) as
// crosses, then their faces as loops coloured by subdomain.
void drawVoronoiSurfaces(const VoronoiGrid* grid, const std::array<Colour3, 20>& table,
                         GlSink& sink, std::ostream& log);

// Surface-0 vertices as crosses with their neighbour links and dual edges;
// vertex e emphasised with its neighbour count written.
void drawSurfVoronoi(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                     GlSink& sink, std::ostream& log);

}  // namespace quorvel
