// Small test operations on the grid: the site count of a subdomain, the
// measuring line, two deformations of the loaded surfaces, a random test ball
// with sphere rings, and an icosphere converted into vertex and triangle
// arrays for a debug view. No command runs them.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "grid/dual/tetra_grid.h"
#include "grid/kernel/record_arrays.h"
#include "grid/surface/surface_grid_files.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::logStream;
using quorvel::recordCount;
using quorvel::releaseRecords;

namespace {

constexpr int kMeasuringLineSite = 566;  // the line runs from the origin toward this site
constexpr double kDeformThreshold = 0.507;
constexpr double kDeformOffset = 0.42;
constexpr int kTestSphereSites = 300;
constexpr int kTestSphereTrials = 250;
constexpr double kTestRingRadius = 1.1;
constexpr double kFreeSlotX = -10.0;  // x of an unused icosphere vertex slot
constexpr double kIcosphereScale = 0.9;

// Sites that exist: the count asked for, cut to the array's length.
int sitesThatExist(const Vertexx* sites, int count) {
  const std::int64_t n = recordCount(sites);
  if (count < 0) return 0;
  return count < n ? count : static_cast<int>(n);
}

void deformPoint(double& z, double c) {
  if (z > c + kDeformThreshold) z = z - (z - c - kDeformOffset) * (z - c - kDeformOffset);
}

}  // namespace

int VoronoiGrid::countSitesInSubdomain(int subdomain) {
  const int n = sitesThatExist(voroVertex, vorosize);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    // Sites with surf2Vertex set are left out even if their subdomain matches.
    if (!voroVertex[i].surf2Vertex && voroVertex[i].subdomain == subdomain) ++count;
  }
  return count;
}

// Gives each point of the line its nearest site among the inner ones by a full search. At least
// 567 sites are needed, since site 566 marks the direction.
void VoronoiGrid::generateMeasuringLine() {
  std::ostream& out = logStream();
  out << "generating measuring line ..." << endl;
  const int n = sitesThatExist(voroVertex, vorosize);
  if (n <= kMeasuringLineSite) {
    out << "The measuring line ends at site " << kMeasuringLineSite << ", but the grid has " << n
        << " sites; the line is left as it was." << endl;
    return;
  }
  const Vertexx& end = voroVertex[kMeasuringLineSite];
  const int inner = sitesThatExist(voroVertex, innervorosize);
  for (int i = 0; i < quorvel::kMeasuringPoints; ++i) {
    // For example, i = 50 gives the point half way to the end site.
    const double t = i / 100.0;
    MeasuringPoint& p = measuringLine[i];
    p.x = t * end.x;
    p.y = t * end.y;
    p.z = t * end.z;
    // With no inner site nearer than 100000 the point gets site 0. On equal distances the lower
    // number wins.
    double best = 100000;
    int site = 0;
    for (int k = 0; k < inner; ++k) {
      const Vertexx& v = voroVertex[k];
      const double d = std::sqrt((v.x - p.x) * (v.x - p.x) + (v.y - p.y) * (v.y - p.y) +
                                 (v.z - p.z) * (v.z - p.z));
      if (d < best) {
        best = d;
        site = k;
      }
    }
    p.site = site;
  }
}

// Deforms surface s: its vertices and dual points with sign * z above
// sign * centre z + threshold move toward the centre (sign -1 mirrors the
// rule to the bottom).
static void deformSurface(VoronoiGrid& g, int s, double sign) {
  const int n = quorvel::surfaceVertexCount(g, s);
  // surfCenter holds x, y and z for each surface: surface 1 needs 6 values, and its centre z is at
  // position 5.
  if (n == 0 || g.surfCenter == nullptr || recordCount(g.surfCenter) < 3 * (s + 1)) {
    logStream() << "Surface " << s << " has no vertices or no centre; it is left as it was."
                << endl;
    return;
  }
  // For sign -1, a centre z of 0.2 gives c = -0.2. A vertex at z = -0.5 is treated as 0.5, lies
  // above 0.307 and drops by 0.28 * 0.28 = 0.0784 to 0.4216, so it ends at -0.4216.
  const double c = sign * g.surfCenter[3 * s + 2];
  for (int i = 0; i < n; ++i) {
    double z = sign * g.suvoVertex[s][i].z;
    deformPoint(z, c);
    g.suvoVertex[s][i].z = sign * z;
  }
  // The vertices have moved by now; without a dual grid there is nothing more to move.
  if (g.surfdualmesh == nullptr || g.surfdualsizepart == nullptr ||
      recordCount(g.surfdualmesh) <= s || recordCount(g.surfdualsizepart) <= s) {
    return;
  }
  DualMesh* duals = g.surfdualmesh[s];
  std::int64_t m = g.surfdualsizepart[s];
  if (m > recordCount(duals)) m = recordCount(duals);
  // The dual points follow the same rule with the same c as the vertices.
  for (std::int64_t k = 0; k < m; ++k) {
    double z = sign * duals[k].z;
    deformPoint(z, c);
    duals[k].z = sign * z;
  }
}

void VoronoiGrid::deformSurfaceTop() { deformSurface(*this, 0, 1.0); }

void VoronoiGrid::deformSurfaceBottom() { deformSurface(*this, 1, -1.0); }

// Replaces the volume sites with random points in the unit ball and fixed ring sites at radius
// 1.1. The new array is filled before the old one is released, so a failed allocation keeps the
// old sites.
void VoronoiGrid::generateTestSphereSites() {
  std::ostream& out = logStream();
  out << " generate Voronoi Grid WITHOUT background grid..." << endl;
  siteNodeList.clear();
  spareNodeList.clear();

  // Ring sites first, so the array has room for every trial that succeeds.
  struct RingSite {
    double x, y, z;
  };
  std::vector<RingSite> rings;
  // The loop takes four values of theta, from 0 to about 1.257. The count m comes out as 15 *
  // sin(theta), rounded: 0, 6, 11 and 14 sites.
  const double step = 6.2834 / 15;
  for (double theta = 0; theta < 1.57085; theta += step) {
    const int m = static_cast<int>(15 * std::sin(theta) * (1.1 * 6.2834) / 6.91174 + 0.5);
    for (int k = 0; k < m; ++k) {
      const double phi = 2 * k * 3.1417 / m;
      const double r = kTestRingRadius * std::sin(theta);
      // Each ring is stored above and below the equator, which makes 2 * 31 sites. Theta 0 yields
      // none, so the two poles are added after the loop, for 64 in total.
      rings.push_back({r * std::cos(phi), r * std::sin(phi), kTestRingRadius * std::cos(theta)});
      rings.push_back({r * std::cos(phi), r * std::sin(phi), -kTestRingRadius * std::cos(theta)});
    }
  }
  rings.push_back({0, 0, kTestRingRadius});
  rings.push_back({0, 0, -kTestRingRadius});
  // Counts every trial as a success: 250 + 64 = 314 sites, more than the minimum of 300, so
  // sites[count] stays in range below.
  const std::int64_t needed = kTestSphereTrials + static_cast<std::int64_t>(rings.size());

  Vertexx* sites = nullptr;
  if (!runGuarded("the test sphere sites", [&] {
        sites = allocateRecords<Vertexx>(needed > kTestSphereSites ? needed : kTestSphereSites);
      })) {
    return;
  }
  int count = 0;
  for (int trial = 0; trial < kTestSphereTrials; ++trial) {
    double p[3];
    for (double& c : p) c = 2.0 * quorvel::random15() / quorvel::kRandom15Max - 1;
    const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A trial outside the unit ball is not repeated, so the number of inner sites depends on the
    // random numbers.
    if (len > 0 && len < 1) {
      Vertexx& v = sites[count];
      v.index = count;
      v.x = p[0];
      v.y = p[1];
      v.z = p[2];
      v.surfaceVertex = false;
      ++count;
    }
  }
  for (const RingSite& r : rings) {
    Vertexx& v = sites[count];
    v.index = count;
    v.x = r.x;
    v.y = r.y;
    v.z = r.z;
    v.surfaceVertex = true;
    ++count;
  }

  // The tetrahedra and the surface vertices' links point into the sites that go.
  const Vertexx* oldBegin = voroVertex;
  const Vertexx* oldEnd = voroVertex + recordCount(voroVertex);
  for (int s = 0; s < NumberOfSurfaces; ++s) {
    const int n = quorvel::surfaceVertexCount(*this, s);
    if (n > 0) quorvel::clearLinksInto(suvoVertex[s], n, oldBegin, oldEnd);
  }
  releaseRecords(tetragrid);
  tetrasize = 0;
  tetragridPresent = false;
  releaseRecords(voroVertex);
  voroVertex = sites;
  // This can be below the array's length, because failed trials leave slots at its end unused.
  vorosize = count;
  out << "vorosize=" << vorosize << endl;
}

void VoronoiGrid::addTriangle(double ax, double ay, double az, double bx, double by, double bz,
                              double cx, double cy, double cz) {
  baseTriList.push_back(ListTriangle{{ax, ay, az}, {bx, by, bz}, {cx, cy, cz}});
}

void VoronoiGrid::addSubdividedTriangle(double ax, double ay, double az, double bx, double by,
                                        double bz, double cx, double cy, double cz) {
  subTriList.push_back(ListTriangle{{ax, ay, az}, {bx, by, bz}, {cx, cy, cz}});
}

// Level 0 hands the list back unchanged; any other level splits each triangle once into four. The
// split appends to subTriList, so that list must be empty before the call; buildIcosphere clears
// it after use.
std::list<ListTriangle> VoronoiGrid::subdivideTriangles(int level, std::list<ListTriangle> list) {
  if (level == 0) {
    logStream() << "subdivided ----------------------" << endl;
    subTriList = list;
    return subTriList;
  }
  auto mid = [](const double* p, const double* q, double* m) {
    // The sum points the same way as the midpoint, so no halving is needed. Since p + q and q + p
    // are exactly equal, triangles sharing an edge get identical midpoints, and
    // convertTriangleListToSurfaceGrid relies on this when it compares coordinates.
    for (int k = 0; k < 3; ++k) m[k] = p[k] + q[k];
    normalize(m);
  };
  for (const ListTriangle& t : list) {
    double ab[3], bc[3], ca[3];
    mid(t.a, t.b, ab);
    mid(t.b, t.c, bc);
    mid(t.c, t.a, ca);
    const double* a = t.a;
    const double* b = t.b;
    const double* c = t.c;
    // One triangle at each corner, then the middle one, all from the same three midpoints.
    addSubdividedTriangle(a[0], a[1], a[2], ab[0], ab[1], ab[2], ca[0], ca[1], ca[2]);
    addSubdividedTriangle(b[0], b[1], b[2], ab[0], ab[1], ab[2], bc[0], bc[1], bc[2]);
    addSubdividedTriangle(c[0], c[1], c[2], ca[0], ca[1], ca[2], bc[0], bc[1], bc[2]);
    addSubdividedTriangle(ab[0], ab[1], ab[2], ca[0], ca[1], ca[2], bc[0], bc[1], bc[2]);
  }
  return subTriList;
}

std::list<ListTriangle> VoronoiGrid::buildIcosphere() {
  // X * X + Z * Z is 1 up to rounding, so the 12 vertices lie on the unit sphere.
  static const double X = 0.5257311121191336;
  static const double Z = 0.8506508083520399;
  static const double vertices[12][3] = {{-X, 0, Z}, {X, 0, Z},  {-X, 0, -Z}, {X, 0, -Z},
                                         {0, Z, X},  {0, Z, -X}, {0, -Z, X},  {0, -Z, -X},
                                         {Z, X, 0},  {-Z, X, 0}, {Z, -X, 0},  {-Z, -X, 0}};
  static const int faces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                                   {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                                   {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                                   {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
  triList.clear();
  baseTriList.clear();
  for (const int* f : faces) {
    const double* a = vertices[f[0]];
    const double* b = vertices[f[1]];
    const double* c = vertices[f[2]];
    addTriangle(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
  }
  // One split turns the 20 faces into 80 triangles with 42 distinct corners: the 12 vertices and
  // 30 edge midpoints.
  triList = subdivideTriangles(1, baseTriList);
  baseTriList = triList;
  subTriList.clear();
  logStream() << "size(triList)=" << triList.size() << endl;
  return triList;
}

void VoronoiGrid::generateIcosphereSurface() { convertTriangleListToSurfaceGrid(buildIcosphere()); }

void VoronoiGrid::convertTriangleListToSurfaceGrid(std::list<ListTriangle> list) {
  const std::int64_t n = static_cast<std::int64_t>(list.size());
  Vertexx* vertices = nullptr;
  IcoTriangle* triangles = nullptr;
  if (!runGuarded("the icosphere conversion", [&] {
        // At most 3 * n vertex slots and n triangle slots get used; the icosphere's 80 triangles
        // reserve 1600 of each.
        vertices = allocateRecords<Vertexx>(20 * n);
        triangles = allocateRecords<IcoTriangle>(20 * n);
      })) {
    // The triangles are allocated last, so after a failure only the vertices can need releasing.
    releaseRecords(vertices);
    return;
  }
  // The node lists below copy the vertices; nothing else points into the old arrays.
  releaseRecords(icoVertex);
  releaseRecords(icoTriangles);
  icoVertex = vertices;
  icoTriangles = triangles;
  // Marks all slots as free. The marker works because corners on the unit sphere, scaled by 0.9,
  // do not come near x = -10.
  for (std::int64_t k = 0; k < 20 * n; ++k) icoVertex[k].x = kFreeSlotX;

  std::int64_t used = 0;
  std::int64_t ti = 0;
  for (const ListTriangle& t : list) {
    IcoTriangle& tri = icoTriangles[ti];
    tri.index = static_cast<int>(ti);
    const double* src[3] = {t.a, t.b, t.c};
    for (int c = 0; c < 3; ++c) {
      const double p[3] = {src[c][0] * kIcosphereScale, src[c][1] * kIcosphereScale,
                           src[c][2] * kIcosphereScale};
      Vertexx* found = nullptr;
      // Only the first n slots are searched: a list with more distinct
      // corners than triangles keeps repeats past them.
      for (std::int64_t k = 0; k < n && found == nullptr; ++k) {
        Vertexx& v = icoVertex[k];
        if (v.x == kFreeSlotX) continue;
        v.index = static_cast<int>(k);
        // Exact comparison is enough because equal corners go through the same scaling. The
        // icosphere's 42 corners fit into the 80 slots searched, so each is stored once.
        if (v.x == p[0] && v.y == p[1] && v.z == p[2]) found = &v;
      }
      if (found == nullptr) {
        found = &icoVertex[used];
        found->index = static_cast<int>(used);
        ++used;
        found->x = p[0];
        found->y = p[1];
        found->z = p[2];
        found->numnb = 0;
        for (Vertexx*& nb : found->nb) nb = nullptr;
        found->surfaceVertex = true;
      }
      tri.corners[c] = found;
    }
    const Vertexx& c0 = *tri.corners[0];
    const Vertexx& c1 = *tri.corners[1];
    const Vertexx& c2 = *tri.corners[2];
    tri.centroid[0] = (c0.x + c1.x + c2.x) / 3.0;
    tri.centroid[1] = (c0.y + c1.y + c2.y) / 3.0;
    tri.centroid[2] = (c0.z + c1.z + c2.z) / 3.0;
    const double u[3] = {c0.x - c1.x, c0.y - c1.y, c0.z - c1.z};
    const double w[3] = {c0.x - c2.x, c0.y - c2.y, c0.z - c2.z};
    double nrm[3];
    // The direction follows the order of the corners. The stored normal has length 0.1, not 1.
    crossProduct(u, w, nrm);
    const double len = std::sqrt(dotProduct(nrm, nrm));
    // A degenerate triangle keeps a zero normal.
    if (len > 0) {
      for (int k = 0; k < 3; ++k) tri.normal[k] = nrm[k] / (10.0 * len);
    }
    ++ti;
  }

  siteNodeList.clear();
  triNodeList.clear();
  // For the icosphere this copies 42 vertices and 80 triangles; vertex slots still marked free are
  // skipped.
  for (std::int64_t i = 0; i < n; ++i) {
    if (icoVertex[i].x != kFreeSlotX) siteNodeList.push_back(icoVertex[i]);
    triNodeList.push_back(icoTriangles[i]);
  }
  // The copied triangles still point into icoVertex. Their corners are redirected to the entries
  // of siteNodeList with the same coordinates. A std::list does not move its nodes, so these
  // pointers hold as long as the nodes stay in the list.
  for (IcoTriangle& t : triNodeList) {
    for (Vertexx*& corner : t.corners) {
      for (Vertexx& v : siteNodeList) {
        if (v.x == corner->x && v.y == corner->y && v.z == corner->z) {
          corner = &v;
          break;
        }
      }
    }
  }
  logStream() << "fertig mit std::list-conversion ..." << endl;
}
