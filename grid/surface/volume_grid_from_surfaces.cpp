// Volume grid inside arbitrary triangulated surfaces: a jittered lattice of
// sites kept where the inside test accepts them, an inner and an outer
// partner site for every surface vertex, and the Voronoi cell of every site
// built from its nearest candidates of the same subdomain.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "grid/dual/tetra_grid.h"
#include "grid/files/r_vector_file.h"
#include "grid/kernel/generation_support.h"
#include "grid/kernel/one_sided_face_repair.h"
#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/surface/surface_grid_files.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"
#include "platform/random15.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::GridLimitError;
using quorvel::kMaxNeighbors;
using quorvel::logStream;
using quorvel::releaseRecords;

namespace {

// Empties the site's slots but frees nothing they pointed to. generateVolumeGrid runs this on the
// sites once the old faces and corners are released; storeBuiltCell later fills just the slots a
// new cell needs, so the rest must already be null.
void clearSiteLinks(Vertexx& v) {
  v.numnb = 0;
  for (int k = 0; k < kMaxNeighbors; ++k) {
    v.nb[k] = nullptr;
    v.interfaces[k] = nullptr;
  }
  v.cellCorners.clear();
}

// Finds the index from the pointer's place in the array. Null, or an address outside the first
// vorosize records, gives -1, so callers can pass a link without testing it first.
int siteIndex(const VoronoiGrid& g, const Vertexx* v) {
  if (v == nullptr || v < g.voroVertex || v >= g.voroVertex + g.vorosize) return -1;
  return static_cast<int>(v - g.voroVertex);
}

// A draw of 0 gives -0.2 h, half of kRandom15Max gives 0 and kRandom15Max gives +0.2 h. With draws
// in that range, two lattice neighbours h apart stay at least 0.6 h apart along their axis.
double jitter(double h) {
  return 0.2 * h * (2.0 * quorvel::random15() / quorvel::kRandom15Max - 1.0);
}

// The sum is long long because callers double it and compare the result with limits of the array
// size. Negative sizes count as zero, and a missing size array gives 0.
long long surfaceVertexTotal(const VoronoiGrid& g) {
  long long n = 0;
  for (int s = 0; g.suvosizepart != nullptr && s < g.NumberOfSurfaces; ++s) {
    n += std::max(0, g.suvosizepart[s]);
  }
  return n;
}

// Candidates of site i, in the order the construction lists them.
void gatherCandidates(const VoronoiGrid& g, int i, std::vector<NeighborCandidate>& list) {
  const Vertexx& v = g.voroVertex[i];
  list.clear();
  auto add = [&](int k) {
    NeighborCandidate c;
    c.index = k;
    c.distance = quorvel::pointDistance(v, g.voroVertex[k]);
    list.push_back(c);
  };
  // A site away from the surface takes its whole subdomain, itself included at distance 0; a
  // candidate at distance 0 yields no plane when the cell is built.
  if (!v.surfaceVertex) {
    for (int k = 0; k < g.vorosize; ++k) {
      if (g.voroVertex[k].subdomain == v.subdomain) add(k);
    }
    return;
  }
  // The path runs from the site to its surface vertex, on to that vertex's neighbour, and from
  // there to the neighbour's own inner site. Null links and links that lead outside the site array
  // drop out.
  const Vertexx* sv = v.surfaceLink;
  std::vector<int> inner;
  if (sv != nullptr) {
    for (int k = 0; k < sv->numnb && k < kMaxNeighbors; ++k) {
      if (sv->nb[k] == nullptr) continue;
      const int p = siteIndex(g, sv->nb[k]->surfaceLink);
      if (p >= 0) inner.push_back(p);
    }
  }
  for (int k = 0; k < g.vorosize; ++k) {
    const Vertexx& w = g.voroVertex[k];
    // Outer partners are no candidates for a layer site, even when their subdomain number matches.
    if (w.subdomain != v.subdomain || w.surf2Vertex) continue;
    // Held back here because the last loop appends these sites behind the others, in the order of
    // the surface vertex's neighbour slots.
    if (w.surfaceVertex && std::find(inner.begin(), inner.end(), k) != inner.end()) continue;
    add(k);
  }
  for (int k : inner) add(k);
}

// Site index of a surface dual-edge end: the first index marks the point as
// taken from the surface (an end of the edge, or its third corner).
constexpr int kSurfaceEdgeEnd = -99;
constexpr int kSurfaceEdgeThird = -98;

// Builds the cells of a run: every site from the nearest candidates of its
// subdomain; a site of the layer next to the surface also from its surface
// vertex's dual edges, without the triples that only its layer makes, and
// with the inner partners of the surface vertex's neighbours as neighbours.
class SurfaceGridCells {
 public:
  // The two builders differ in skipSurfaceVertexTriples alone. The grid is held by reference and
  // must outlive this object; its site array is looked up again in each call, so it may be
  // replaced between builds.
  explicit SurfaceGridCells(const VoronoiGrid& g)
      : g_(g), plain_(settings(false)), layer_(settings(true)) {}

  // The cell of site i, with the sites `extra` added to its candidates.
  void build(int i, const std::vector<int>& extra, quorvel::BuiltCell& cell) {
    const Vertexx& v = g_.voroVertex[i];
    // list_, used_ and extras_ are scratch space refilled from call to call, so one object can
    // build only one cell at a time.
    gatherCandidates(g_, i, list_);
    quorvel::selectCellCandidates(g_.voroVertex, i, list_, extra, used_);
    const double p[3] = {v.x, v.y, v.z};
    // A layer site without a surface link has no dual edges to draw on and is built like a plain
    // one.
    if (v.surfaceVertex && v.surfaceLink != nullptr) {
      surfaceExtras(*v.surfaceLink);
      layer_.build(p, used_.data(), static_cast<int>(used_.size()), extras_, cell);
    } else {
      plain_.build(p, used_.data(), static_cast<int>(used_.size()), cell);
    }
  }

 private:
  static quorvel::CellBuildSettings settings(bool layer) {
    quorvel::CellBuildSettings s;
    s.skipSurfaceVertexTriples = layer;
    s.distinctFaceCorners = true;
    return s;
  }

  // The corners of sv's dual edges and the inner partners of its neighbours.
  void surfaceExtras(const Vertexx& sv) {
    // Without this, the points and neighbours of the previous layer site would enter this cell.
    extras_.points.clear();
    extras_.neighbours.clear();
    auto point = [&](const DualMesh* d, int first, int second) {
      if (d == nullptr) return;
      PlaneTriplePoint X;
      X.x = d->x;
      X.y = d->y;
      X.z = d->z;
      // Such a point comes from the surface and not from three bisector planes: the first place
      // holds a negative marker, the second the site or vertex across the edge, and the third
      // stays -1.
      X.sites[0] = first;
      X.sites[1] = second;
      X.sites[2] = -1;
      extras_.points.push_back(X);
    };
    for (int k = 0; k < sv.numnb && k < kMaxNeighbors; ++k) {
      const Vertexx* L = sv.nb[k];
      if (L == nullptr) continue;
      const int partner = siteIndex(g_, L->surfaceLink);
      const InterfaceWIN* edge = sv.interfaces[k];
      if (edge != nullptr) {
        point(edge->corners[0], kSurfaceEdgeEnd, partner);
        point(edge->corners[1], kSurfaceEdgeEnd, partner);
        if (edge->count > 2) point(edge->corners[2], kSurfaceEdgeThird, L->index);
      }
      // cellCandidateOf indexes the site array without a check, so -1 must be stopped here. The
      // edge's points above are added even when the neighbour has no partner.
      if (partner >= 0) {
        extras_.neighbours.push_back(quorvel::cellCandidateOf(g_.voroVertex, partner));
      }
    }
  }

  const VoronoiGrid& g_;
  quorvel::VoronoiCellBuilder plain_, layer_;
  std::vector<NeighborCandidate> list_;
  std::vector<quorvel::CellCandidate> used_;
  quorvel::CellExtras extras_;
};

// Only reports and leaves the cell as it is. A cell with at most 100 points, no surface plane
// points and nothing left out writes no line.
void reportCell(std::ostream& out, int i, const quorvel::BuiltCell& cell) {
  for (int k = 0; k < cell.surfacePlanePoints; ++k) out << "surface plane ..." << endl;
  if (cell.pointCount > 100) {
    out << "isacounter BIG." << endl;
    out << " -----> isacounter = " << cell.pointCount << endl;
  }
  if (cell.neighboursLeftOut > 0) {
    out << "The cell of site " << i << " has no room for " << cell.neighboursLeftOut
        << " more inner partner(s) of its surface vertex's neighbours; they are left out." << endl;
  }
  if (cell.droppedCorners > 0) {
    out << "A face of site " << i << " has more than " << quorvel::kMaxFaceCorners
        << " corners; the others are left out." << endl;
  }
}

}  // namespace

void VoronoiGrid::generate_initialize_anygeom() {
  std::ostream& out = logStream();
  out << "Starting generate_initialize_anygeom() ..." << endl;
  out << "Starting volume grid generation for arbitrary surface geometry ..." << endl;
  NumberOfSurfaces = 1;
  out << "NumberOfSurfaces=" << NumberOfSurfaces << endl;
  // One site's share of a unit cube, taken as an edge length: 8000 elements give 0.05. Zero
  // elements give infinity here, which generateInitialBoundedGrid rejects.
  InitialGridSpacing = 1.0 / std::cbrt(static_cast<double>(NumberOfElementsInCube));
  out << "InitialGridSpacing=" << InitialGridSpacing << endl;
  quorvel::runGridStep("generate_initialize_anygeom", [&] {
    // Tested before the first release, so a call without a surface leaves the existing grid in
    // place.
    if (suvoVertex == nullptr || suvosizepart == nullptr || surftrigrid == nullptr ||
        surftrisizepart == nullptr) {
      throw GridLimitError("There is no surface grid to fill with a volume grid.");
    }
    releaseRecords(surfMinSpacing);
    surfMinSpacing = allocateRecords<double>(NumberOfSurfaces);
    // The order is fixed: the lattice step replaces the site array and leaves room at its end, the
    // pair step fills that room, and the cells are then built over both kinds of site.
    generateInitialBoundedGrid();
    addSurfaceVertexPairs();
    generateVolumeGrid(1);
  });
}

// Decides by one triangle, the one whose centroid is nearest, and returns s or -1. The point must
// lie against the triangle's normal, so normals have to point outward, and deeper than 0.7 of the
// edge between the first two corners. With an edge of 0.05, a point 0.04 deep is accepted and one
// 0.03 deep is not, which keeps lattice sites clear of the layer beside the surface.
int VoronoiGrid::pointInsideSurface(const Vertexx& point, int s) {
  if (s < 0 || s >= NumberOfSurfaces || surftrigrid == nullptr || surftrisizepart == nullptr ||
      surftrigrid[s] == nullptr) {
    return -1;
  }
  const int n = std::min<long long>(surftrisizepart[s], quorvel::recordCount(surftrigrid[s]));
  const SurfTri* nearest = nullptr;
  // Also the search radius: a centroid 10000 or more away is not considered. Of equally near
  // centroids the first one wins.
  double best = 10000;
  for (int t = 0; t < n; ++t) {
    const SurfTri& tri = surftrigrid[s][t];
    const double d[3] = {point.x - tri.centroid[0], point.y - tri.centroid[1],
                         point.z - tri.centroid[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (r < best) {
      best = r;
      nearest = &tri;
    }
  }
  // No triangle near enough to tell the side.
  if (nearest == nullptr) return -1;
  const double v[3] = {point.x - nearest->centroid[0], point.y - nearest->centroid[1],
                       point.z - nearest->centroid[2]};
  // Signed height over the triangle's plane, a true distance only if the normal has unit length.
  // Zero, on the plane itself, counts as outside.
  const double d = dotProduct(v, nearest->normal);
  if (d >= 0) return -1;
  if (nearest->corners[0] == nullptr || nearest->corners[1] == nullptr) return -1;
  const double edge = quorvel::pointDistance(*nearest->corners[0], *nearest->corners[1]);
  return std::fabs(d) > 0.7 * edge ? s : -1;
}

void VoronoiGrid::generateInitialBoundedGrid() {
  std::ostream& out = logStream();
  const int N = NumberOfElementsInCube;
  const int S = NumberOfSurfaces;
  out << "Setting initial cubic grid vertices: " << N << endl;
  // Room for N lattice sites and two partners for N vertices of each surface; one surface gives 3
  // N.
  const long long nominal = static_cast<long long>(N) * (1 + 2LL * S);
  out << "trying to allocate voroVertex with no of elemnts = " << nominal << endl;
  const double h = 0.75 * InitialGridSpacing;
  // Written as !(h > 0) so that a NaN spacing is refused too. A step of zero would keep the
  // lattice loops below from ending.
  if (N < 1 || nominal > INT_MAX || !(h > 0) || !std::isfinite(h)) {
    throw GridLimitError("NumberOfElementsInCube must be a positive number the grid can count.");
  }
  // The lattice holds more points than N; keep them aside so that the site
  // array can hold every accepted one and the partners to come.
  std::vector<Vertexx> kept;
  Vertexx p;
  // The lattice spans the cube from -0.5 to 0.5 in steps of 0.75 times the initial spacing. For N
  // = 8000, h is 0.0375 and an axis gets 27 values, so 19683 points are tested.
  double z = 0.5;
  do {
    double y = -0.5;
    do {
      double x = -0.5;
      do {
        p.x = x + jitter(h);
        p.y = y + jitter(h);
        p.z = z + jitter(h);
        for (int s = 0; s < S; ++s) {
          const int inside = pointInsideSurface(p, s);
          if (inside >= 0) {
            Vertexx site;
            site.x = p.x;
            site.y = p.y;
            site.z = p.z;
            site.subdomain = static_cast<std::int16_t>(inside);
            site.refinementLevel = 3;
            kept.push_back(site);
            // The first surface that accepts the point decides its subdomain; going on could store
            // the same point twice.
            break;
          }
        }
        x += h;
      } while (x <= 0.5);
      y += h;
    } while (y < 0.5);
    z -= h;
  } while (z > -0.5);

  // The nominal size may be too small for a fine surface mesh, so the real need, accepted sites
  // plus two per surface vertex, sets a lower limit.
  const long long capacity =
      std::max(nominal, static_cast<long long>(kept.size()) + 2 * surfaceVertexTotal(*this));
  if (capacity > INT_MAX) throw GridLimitError("The grid would have more sites than it can count.");
  Vertexx* sites = allocateRecords<Vertexx>(capacity);
  out << "allocation successful!" << endl;
  // The old sites go, and with them whatever points into them: the
  // tetrahedra and the surface vertices' partner links. The surface itself,
  // its triangles and its dual grid stay.
  releaseRecords(tetragrid);
  tetrasize = 0;
  tetragridPresent = false;
  for (int s = 0; s < S; ++s) {
    const int n = quorvel::surfaceVertexCount(*this, s);
    if (n > 0) {
      // The old array's address range is what identifies the links to clear, so this must come
      // before voroVertex is released.
      quorvel::clearLinksInto(suvoVertex[s], n, voroVertex,
                              voroVertex + quorvel::recordCount(voroVertex));
    }
  }
  releaseRecords(dualmesh);
  releaseRecords(interfaceArray);
  dualsize = 0;
  interfacesize = 0;
  releaseRecords(oldvoroVertex);
  releaseRecords(voroVertex);
  voroVertex = sites;
  latticeSpacing = h;
  siteCounter = 0;
  out << "NumberOfRefinementSteps=" << NumberOfRefinementSteps << endl;
  for (const Vertexx& k : kept) {
    voroVertex[siteCounter] = k;
    // The index must equal the place in the array, and that is known only now.
    voroVertex[siteCounter].index = siteCounter;
    ++siteCounter;
  }
  // Edge length of a site's share of a cube of side 2: 1000 sites give 0.2. The test for zero
  // avoids a division by zero.
  meanSiteSpacing = siteCounter > 0 ? 2.0 / std::cbrt(static_cast<double>(siteCounter)) : 0.0;
  vorosize = siteCounter;
  out << "Structured initial mesh generation (bounded by any given surface), number of vertices="
      << vorosize << endl;
}

// Sets two sites on the normal through each surface vertex, at equal distances on either side, so
// the plane halfway between them passes through the vertex. The pairs go behind the lattice sites,
// inner one first, and vorosize grows by two per vertex.
void VoronoiGrid::addSurfaceVertexPairs() {
  const double e = 1e-9 * InitialGridSpacing;
  const long long needed = vorosize + 2 * surfaceVertexTotal(*this);
  // The loop below writes without a bounds check and relies on this one.
  if (needed > quorvel::recordCount(voroVertex)) {
    throw GridLimitError("The site array has no room for the surface vertex partners.");
  }
  for (int s = 0; s < NumberOfSurfaces && suvoVertex != nullptr && suvosizepart != nullptr; ++s) {
    const int n = std::min<long long>(suvosizepart[s], quorvel::recordCount(suvoVertex[s]));
    for (int k = 0; k < n; ++k) {
      Vertexx& v = suvoVertex[s][k];
      Vertexx& in = voroVertex[vorosize];
      in = Vertexx();
      in.index = vorosize;
      in.x = v.x - e * v.normal[0];
      in.y = v.y - e * v.normal[1];
      in.z = v.z - e * v.normal[2];
      in.surfaceVertex = true;
      in.surfaceLink = &v;
      in.subdomain = static_cast<std::int16_t>(s);
      // On the surface vertex, surfaceLink means the inner site and outerLink the outer one;
      // gatherCandidates and surfaceExtras follow the former to get from vertex to vertex within
      // the layer.
      v.surfaceLink = &in;
      ++vorosize;
      Vertexx& outer = voroVertex[vorosize];
      outer = Vertexx();
      outer.index = vorosize;
      outer.x = v.x + e * v.normal[0];
      outer.y = v.y + e * v.normal[1];
      outer.z = v.z + e * v.normal[2];
      outer.surf2Vertex = true;
      outer.surfaceLink = &v;
      // The inner site shares the number s with the lattice sites kept for this surface, and the
      // outer one gets s + 1: for the first surface 0 and 1.
      outer.subdomain = static_cast<std::int16_t>(s + 1);
      v.outerLink = &outer;
      ++vorosize;
      in.partnerLink = &outer;
      outer.partnerLink = &in;
    }
  }
}

void VoronoiGrid::generateVolumeGrid(int iterations) {
  std::ostream& out = logStream();
  out << "STARTING VOLUME GRID GENERATION FOR MICROSCOPY DERIVED SURFACE DATA." << endl;
  quorvel::seedRandom15(quorvel::gridSeedTime());
  quorvel::RVectorFile moved("spmovedm.R", "spmoved <-c(", ", ");
  quorvel::RVectorFile steps("spmoveds.R", "step <-c(", ",");
  quorvel::RVectorFile moved153("spmoved153.R", "spmoved153 <-c(", ",");
  out << "++++++++VOROSIZE=" << vorosize << endl;
  if (voroVertex == nullptr && vorosize > 0) throw GridLimitError("There are no sites.");

  SurfaceGridCells builder(*this);
  for (int j = 0; j < iterations; ++j) {
    out << "+++++++++++++++++++++++++++++" << endl;
    out << "------- volume iteration=" << j << endl;
    releaseRecords(dualmesh);
    releaseRecords(interfaceArray);
    out << "vorosize=" << vorosize << endl;
    // The faces and corners these links led to have just been released, so the links must go
    // before anything reads them.
    for (int i = 0; i < vorosize; ++i) clearSiteLinks(voroVertex[i]);
    dualsize = 0;
    interfacesize = 0;
    // Cells first, so that the arrays can be sized to hold them whatever
    // the per-site budget says.
    std::vector<int> built;
    std::vector<quorvel::BuiltCell> cells;
    int skipped = 0;
    for (int i = 0; i < vorosize; ++i) {
      const Vertexx& v = voroVertex[i];
      // Outer partners get no cell of their own; they stay in the array for the inner partners'
      // links.
      if (v.surf2Vertex) continue;
      if (skipSubdomainZero && v.subdomain == 0) {
        ++skipped;
        continue;
      }
      quorvel::BuiltCell cell;
      builder.build(i, {}, cell);
      reportCell(out, i, cell);
      built.push_back(i);
      cells.push_back(std::move(cell));
    }
    std::vector<std::vector<int>> named;
    for (const quorvel::BuiltCell& cell : cells) named.push_back(quorvel::neighboursNamed(cell));
    // Replaces the cell in place and returns its new neighbour list, so the repair works on the
    // current state and the storing loop below picks up the repaired cells.
    const auto rebuild = [&](int c, const std::vector<int>& extra) {
      builder.build(built[c], extra, cells[c]);
      return quorvel::neighboursNamed(cells[c]);
    };
    quorvel::reportOneSidedFaceRepair(
        out, quorvel::repairOneSidedFaces(built, named, vorosize, rebuild));
    long long faceCount = 0, cornerCount = 0;
    for (const quorvel::BuiltCell& cell : cells) {
      faceCount += static_cast<long long>(cell.faces.size());
      cornerCount += static_cast<long long>(cell.corners.size());
    }
    // At least 100 faces and 500 corners per site, or the real count if larger. From 4294968 sites
    // on, the corner room exceeds INT_MAX and the run stops with an error.
    const long long faceCapacity = std::max(100LL * vorosize, faceCount);
    const long long dualCapacity = std::max(500LL * vorosize, cornerCount);
    if (dualCapacity > INT_MAX || faceCapacity > INT_MAX) {
      throw GridLimitError("The cells have more faces or corners than the grid can count.");
    }
    interfaceArray = allocateRecords<InterfaceWIN>(faceCapacity);
    dualmesh = allocateRecords<DualMesh>(dualCapacity);
    for (std::size_t c = 0; c < built.size(); ++c) {
      // Sites keep pointers into both arrays, so these are sized in full before the first cell is
      // stored. The corner ordering reads the stored cell and has to follow.
      quorvel::storeBuiltCell(voroVertex, built[c], cells[c], dualmesh, dualsize,
                              static_cast<int>(dualCapacity), interfaceArray, interfacesize,
                              static_cast<int>(faceCapacity));
      orderFaceCornersByWalk(voroVertex, built[c]);
    }
    if (skipped > 0) {
      out << "No cell of subdomain 0 was built: skipSubdomainZero is set (" << skipped
          << " sites without a cell)." << endl;
    }
    out << "Finished dualmesh computation!" << endl;
    out << "before dualsize = " << dualsize << endl;
    out << "-----------------iteration before computeVoroCellCtr : " << j << endl;
    out << "centroids have moved on average: " << 0 << endl;
    // Sites keep their positions through the iterations, so the recorded movement is 0.
    moved.append(0);
    steps.append(j);
  }
  out << "dualsize=" << dualsize << endl;
  moved.close();
  steps.close();
  moved153.close();
}
