/*
 * Draws Voronoi cells as wire and writes a text report on one chosen cell. The cell views share a
 * pattern: they loop over sites or surface vertices for crosses and face loops, then check the
 * chosen index and hand that record to a common report routine, which takes its colours, widths
 * and face text from a small style record. The ring view stands apart, walking a linked list and
 * writing as it goes. Colour and line width stay set on the sink, so the order of calls matters.
 */
#include "view/grid/cell_report_views.h"

#include <cmath>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "view/grid/grid_view_helpers.h"

namespace quorvel {

using namespace gridview;

namespace {

// The inspection loops of the volume views stop at a face's fiftieth corner.
constexpr int kInspectedCorners = 50;

// How the three variants of the site report differ.
enum class FaceLine { Count, SurfaceCorners, Domain };
// The defaults suit the volume view, which replaces just the three colour entries. Entries index
// the caller's table of 20 colours directly, so they have to stay within 0 to 19.
struct ReportStyle {
  int neighbourEntry = 2;
  double neighbourWidth = 2;
  int faceEntry = 2;
  int spokeEntry = 2;
  int cornerLimit = kInspectedCorners;
  FaceLine faceLine = FaceLine::Count;
};

int flag(bool b) { return b ? 1 : 0; }

// Neighbour and face share slot b. The neighbour may be null, and its index is then written as -1.
// The Count style writes drawn, the result of the loop drawing; the other two write the stored
// f.count.
void writeFaceLine(const Vertexx& v, int b, const InterfaceWIN& f, int drawn,
                   const ReportStyle& style, std::ostream& log) {
  const Vertexx* w = v.nb[b];
  switch (style.faceLine) {
    case FaceLine::Count:
      log << "      number of vertices in interface no:" << b << " = " << drawn << endl;
      return;
    case FaceLine::SurfaceCorners: {
      log << "interfaceWin index... :";
      const int n = std::min(cornerCount(f), style.cornerLimit);
      // The face's own index is repeated for each corner that is set: face 7 with four set corners
      // gives " 7 7 7 7".
      for (int c = 0; c < n; ++c)
        if (f.corners[c] != nullptr) log << " " << f.index;
      log << "   nb-index=" << (w != nullptr ? w->index : -1)
          << "   number of vertices in interface no:" << b << " = " << f.count
          << " and interface has area=" << f.area << endl;
      return;
    }
    case FaceLine::Domain: {
      log << "   nb-index=" << (w != nullptr ? w->index : -1)
          << "   number of vertices in interface no:" << b << " = " << f.count
          << " and interface has area=" << f.area;
      if (w != nullptr) {
        log << " surface: " << flag(w->surfaceVertex) << " surf2: " << flag(w->surf2Vertex)
            << " domain:" << w->subdomain;
        // A neighbour with this flag also gets its own neighbours listed, one level deep; the endl
        // after the block closes the line in either case.
        if (w->surf2Vertex) {
          log << w->index << " is a surf2Vertex!\n";
          const int m = neighbourCount(*w);
          for (int k = 0; k < m; ++k)
            if (w->nb[k] != nullptr) log << " " << w->nb[k]->index;
        }
      }
      log << endl;
      return;
    }
  }
}

// The report of the inspected site v: its neighbours' cells, the number of
// neighbours, its faces drawn wide with a line each, the number of faces and
// spokes to the neighbours whose face has a first corner.
void reportCell(const Vertexx& v, const ReportStyle& style, const std::array<Colour3, 20>& table,
                GlSink& sink, std::ostream& log) {
  // nb and interfaces are parallel arrays and either may have null slots below n, so the totals
  // written count the records found: n = 6 with one null neighbour is reported as 5.
  const int n = neighbourCount(v);
  colour(sink, table[style.neighbourEntry]);
  int neighbours = 0;
  for (int k = 0; k < n; ++k) {
    const Vertexx* w = v.nb[k];
    if (w == nullptr) continue;
    ++neighbours;
    sink.lineWidth(style.neighbourWidth);
    cellLoops(sink, *w, style.cornerLimit);
  }
  log << "++++++++++++++++++++++++++++++++++++++++++++++\n";
  log << " +++++++ NUMBER of neighbors = " << neighbours << endl;
  int faces = 0;
  for (int b = 0; b < n; ++b) {
    const InterfaceWIN* f = v.interfaces[b];
    if (f == nullptr) continue;
    ++faces;
    colour(sink, table[style.faceEntry]);
    sink.lineWidth(5);
    const int drawn = faceLoop(sink, f, style.cornerLimit);
    writeFaceLine(v, b, *f, drawn, style, log);
  }
  log << "number of interfaces = " << faces << endl;
  colour(sink, table[style.spokeEntry]);
  for (int k = 0; k < n; ++k) {
    const InterfaceWIN* f = v.interfaces[k];
    // A neighbour can be counted above and still get no spoke. No width is set for the spokes, so
    // they take the one the face loop left.
    if (v.nb[k] == nullptr || f == nullptr || f->corners[0] == nullptr) continue;
    segment(sink, v, *v.nb[k]);
  }
}

void writeVertexHeader(int e, std::ostream& log) {
  log << "====================================================\n";
  log << "=======VERTEX no : " << e << endl;
}

}  // namespace

void drawVoronoiCells(const VoronoiGrid* grid, int e, int entry, bool allSites,
                      const std::array<Colour3, 20>& table, GlSink& sink, std::ostream& log) {
  log << "in drawVoronoiexe ..." << endl;
  // Comes before the null check, so the origin cross appears even without a grid.
  cross(sink, 0, 0, 0, 0.1);
  if (grid == nullptr) return;
  const Vertexx* sites = grid->voroVertex;
  const int n = readable(sites, grid->vorosize);
  for (int i = 0; i < n; ++i) {
    const Vertexx& v = sites[i];
    if (v.surf2Vertex && !allSites) continue;
    colour(sink, table[entry]);
    cross(sink, v.x, v.y, v.z, 0.015);
    sink.lineWidth(1);
    cellLoops(sink, v, kInspectedCorners);
  }
  // allSites widens the wire only: a site with the outer flag gets no report. The range tests have
  // to come first, as they guard the read of sites[e].
  if (e < 0 || e >= n || sites[e].surf2Vertex) return;
  writeVertexHeader(e, log);
  ReportStyle style;
  style.neighbourEntry = style.faceEntry = style.spokeEntry = entry;
  reportCell(sites[e], style, table, sink, log);
}

void drawSurfaceVoronoiCells(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                             GlSink& sink, std::ostream& log) {
  log << "in XdrawVoronoisurfexe ..." << endl;
  if (grid == nullptr) return;
  const VoronoiGrid& g = *grid;
  // e counts within each surface, so e = 3 gives a report for every surface whose vertex 3 exists
  // and lacks the outer flag.
  for (int s = 0; s < surfaceCount(g); ++s) {
    if (s < readable(g.surfdualmesh, surfaceCount(g))) {
      const DualMesh* duals = g.surfdualmesh[s];
      const int m = readable(duals, perSurface(g.surfdualsizepart, g, s));
      colour(sink, table[0]);
      for (int i = 0; i < m; ++i) cross(sink, duals[i].x, duals[i].y, duals[i].z, 0.01);
    }
    const SurfaceRow r = surfaceRow(g, s);
    for (int i = 0; i < r.vertexCount; ++i) {
      const Vertexx& v = r.vertices[i];
      colour(sink, table[2]);
      cross(sink, v.x, v.y, v.z, 0.015);
      colour(sink, table[5]);
      sink.lineWidth(1);
      cellLoops(sink, v, kMaxFaceCorners);
    }
    if (e < 0 || e >= r.vertexCount || r.vertices[e].surf2Vertex) continue;
    writeVertexHeader(e, log);
    ReportStyle style;
    style.neighbourEntry = 3;
    style.faceEntry = 0;
    style.spokeEntry = 4;
    style.cornerLimit = kMaxFaceCorners;
    style.faceLine = FaceLine::SurfaceCorners;
    reportCell(r.vertices[e], style, table, sink, log);
    // Undoes the report's wide lines: the next surface draws its dual crosses and its first vertex
    // cross before it sets a width itself.
    sink.lineWidth(1);
  }
}

void drawVoronoiDomainCells(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                            GlSink& sink, std::ostream& log) {
  log << "ixxn drawVoronoiexe ..." << endl;
  cross(sink, 0, 0, 0, 0.1);
  if (grid == nullptr) return;
  constexpr int kMarkedSite = 566;  // the site this view was made to follow
  const Vertexx* sites = grid->voroVertex;
  const int inner = readable(sites, grid->innervorosize);
  for (int i = 0; i < inner; ++i) {
    const Vertexx& v = sites[i];
    // Subdomain 1 passes at any height, other subdomains only below zero: a site of subdomain 2 is
    // drawn at z = -0.1 and skipped at z = 0.1.
    if (v.subdomain != 1 && !(v.z < 0)) continue;
    const bool marked = i == kMarkedSite;
    // The marked site shares entry 2 with plain sites, so its cross stands out by width, 4 against
    // 1.
    colour(sink, table[marked ? 2 : v.surfaceVertex ? 0 : v.surf2Vertex ? 3 : 2]);
    sink.lineWidth(marked ? 4 : 1);
    cross(sink, v.x, v.y, v.z, 0.015);
    colour(sink, table[marked ? 2 : 5]);
    sink.lineWidth(marked ? 3 : 1);
    subdomainFaceLoops(sink, v, table[5], kInspectedCorners);
  }
  // The report accepts sites up to vorosize, beyond the inner ones, so site e can be reported
  // without having been drawn by the loop.
  const int n = readable(sites, grid->vorosize);
  if (e < 0 || e >= n || sites[e].surf2Vertex) return;
  const Vertexx& v = sites[e];
  writeVertexHeader(e, log);
  log << "  --> surface vertex : " << flag(v.surfaceVertex) << endl;
  log << "  --> surf2 vertex : " << flag(v.surf2Vertex) << endl;
  log << "  --> domain : " << v.subdomain << endl;
  ReportStyle style;
  style.neighbourEntry = 3;
  style.neighbourWidth = 4;
  style.faceEntry = 2;
  style.spokeEntry = 0;
  style.faceLine = FaceLine::Domain;
  reportCell(v, style, table, sink, log);
}

void drawSiteNodeRing(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                      GlSink& sink, std::ostream& log) {
  if (grid == nullptr) return;
  constexpr double kNearOrigin = 0.77;
  const std::list<Vertexx>& ring = grid->siteNodeList;
  colour(sink, table[2]);
  for (const Vertexx& v : ring) cross(sink, v.x, v.y, v.z, 0.005);
  int i = 0;
  for (const Vertexx& v : ring) {
    log << "zint == index!\n";
    colour(sink, table[1]);
    cross(sink, v.x, v.y, v.z, 0.015);
    const double d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    log << "dist from 0 = " << d << endl;
    const int n = neighbourCount(v);
    // The distance is taken from the origin: (0.4, 0.4, 0.4) lies at about 0.69 and shows its
    // surroundings, (0.5, 0.5, 0.5) at about 0.87 does not.
    if (d < kNearOrigin) {
      colour(sink, table[0]);
      for (int k = 0; k < n; ++k)
        if (const Vertexx* w = v.nb[k]) cross(sink, w->x, w->y, w->z, 0.015);
      for (int k = 0; k < n; ++k) {
        const InterfaceWIN* f = v.interfaces[k];
        if (f == nullptr) continue;
        colour(sink, table[5]);
        const int m = cornerCount(*f);
        for (int c = 0; c < m; ++c)
          if (const DualMesh* p = f->corners[c]) cross(sink, p->x, p->y, p->z, 0.005);
        faceLoopWith(sink, f, m,
                     [&log](const DualMesh& p) { log << p.x << " " << p.y << " " << p.z << endl; });
      }
    }
    // e is the position in the list, not v.index, and the distance test does not apply here. i
    // keeps step because nothing in the outer loop skips its increment; an added continue there
    // would break that.
    if (i == e) {
      colour(sink, table[3]);
      sink.lineWidth(3);
      cellLoops(sink, v, kMaxFaceCorners);
      colour(sink, table[2]);
      sink.lineWidth(5);
      for (int k = 0; k < n; ++k)
        if (const Vertexx* w = v.nb[k]) cellLoops(sink, *w, kMaxFaceCorners);
    }
    ++i;
  }
}

}  // namespace quorvel
