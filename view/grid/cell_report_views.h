// Inspection pictures of single Voronoi cells: every cell of the volume grid
// or of the surface grids as wire with one site's report (its neighbours'
// cells, its faces with their corner counts, spokes to its neighbours), the
// subdomain view of the inner sites, and the site-node ring. Drawn through a
// GlSink with the report on a stream; the grid is read and never written.
//
// A site's faces are read up to its neighbour count and a face's corners up
// to its corner count: slots past them may hold stale pointers.
#pragma once

#include <array>
#include <ostream>

#include "view/core/gl_sink.h"
#include "view/core/view_state.h"

class VoronoiGrid;

namespace quorvel {

// The volume cells as wire with the report of site e. Every site without the
// outer flag (every site when allSites) gets a cross and its face loops, all
// in table entry `entry`; site e gets its neighbours' cells, its faces drawn
// wide with their corner counts, and spokes to its neighbours.
void drawVoronoiCells(const VoronoiGrid* grid, int e, int entry, bool allSites,
                      const std::array<Colour3, 20>& table, GlSink& sink, std::ostream& log);

// Per surface: its dual points, its vertices with their interface loops, and
// the report of vertex e of that surface with the corners and areas of its
// interfaces.
void drawSurfaceVoronoiCells(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                             GlSink& sink, std::ostream& log);

// The inner sites of subdomain 1 or below z = 0 as crosses with their face
// loops coloured by subdomain (site 566 stands out), and the report of site
// e with the flags and subdomains of its neighbours.
void drawVoronoiDomainCells(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                            GlSink& sink, std::ostream& log);

// The site-node ring: every node as a small cross, then per node a larger
// cross and its distance from the origin; nodes near the origin also show
// their neighbours, face corners and faces (corners listed); node e shows its
// faces and its neighbours' faces.
void drawSiteNodeRing(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                      GlSink& sink, std::ostream& log);

}  // namespace quorvel
