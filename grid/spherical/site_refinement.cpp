// Site refinement and repair: removal of the surface-layer sites, local
// refinement near a point, growth of subdomains, repair of one-sided
// neighbourhoods, normalisation of subdomains and flags, and the move of
// face corners toward surface-layer neighbours.
#include <cmath>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::endl;
using quorvel::kMaxFaceCorners;
using quorvel::kMaxNeighbors;
using quorvel::logStream;
using quorvel::recordCount;

namespace {

// Prints surfaceVertex alone. A site that removeFlaggedSites drops only because of surf2Vertex
// therefore shows as 0 in the line before the removal.
void writeFlagLine(const Vertexx* sites, int n) {
  std::ostream& out = logStream();
  for (int i = 0; i < n; ++i) out << (sites[i].surfaceVertex ? 1 : 0) << " ";
  out << endl;
}

using quorvel::pointDistance;

// Sites the grid's arrays can take; the smaller of the site array and its
// copy array when both exist.
std::int64_t siteCapacity(const VoronoiGrid& g) {
  std::int64_t cap = recordCount(g.voroVertex);
  if (g.oldvoroVertex != nullptr && recordCount(g.oldvoroVertex) < cap) {
    cap = recordCount(g.oldvoroVertex);
  }
  return cap;
}

// Adds a site at corner c unless an earlier insertion lies within limit.
// Returns the new site, or nullptr when it was not added.
Vertexx* insertAtCorner(VoronoiGrid& g, const DualMesh& c, double limit, std::vector<int>& added,
                        int subdomain, int level, bool& full) {
  const double p[3] = {c.x, c.y, c.z};
  // Neighbouring cells share corners, so the same point is offered several times in one
  // refinement. Only sites added during this call are compared; the sites that were there before
  // are not.
  for (int k : added) {
    if (pointDistance(g.voroVertex[k], p) < limit) return nullptr;
  }
  if (g.vorosize >= siteCapacity(g)) {
    // The flag does two jobs: it keeps the message to one line per refinement and tells the
    // caller's loops to stop. A null result without it only means that the corner was too close to
    // an earlier insertion.
    if (!full) logStream() << "The site array is full; no more sites are inserted." << endl;
    full = true;
    return nullptr;
  }
  Vertexx& site = g.voroVertex[g.vorosize];
  // The slot may still hold a site that an earlier removal left past the end, so the whole record
  // is reset before the fields are set.
  site = Vertexx();
  site.index = g.vorosize;
  site.x = p[0];
  site.y = p[1];
  site.z = p[2];
  site.subdomain = static_cast<std::int16_t>(subdomain);
  // One level finer than the site whose face offered the corner: a level 0 site yields level 1.
  // removeCloseVertices reads this level to choose its distance factor.
  site.refinementLevel = static_cast<std::int16_t>(level + 1);
  added.push_back(g.vorosize);
  ++g.vorosize;
  return &site;
}

}  // namespace

// Compacts the array in place and keeps the order of the surviving sites. The write position never
// passes the read position, so no unread record is overwritten. With sites 0 to 3 and only site 1
// flagged, sites 0, 2 and 3 end at 0, 1 and 2.
void quorvel::sphere::removeFlaggedSites(VoronoiGrid& g) {
  std::ostream& out = logStream();
  out << "BEFORE removal:" << endl;
  writeFlagLine(g.voroVertex, g.vorosize);
  int kept = 0;
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& site = g.voroVertex[i];
    if (site.surfaceVertex || site.surf2Vertex) continue;
    if (kept != i) g.voroVertex[kept] = site;
    // A record's index is its position, also after the compaction.
    g.voroVertex[kept].index = kept;
    ++kept;
  }
  g.vorosize = kept;
  out << "AFTER removal:" << endl;
  writeFlagLine(g.voroVertex, g.vorosize);
}

void VoronoiGrid::removeFlaggedSites() {
  quorvel::runGridStep("removeFlaggedSites", [&] { quorvel::sphere::removeFlaggedSites(*this); });
}

// Shifts the corners of each face between an inner site and a surface-layer neighbour by half the
// vector from the site to that neighbour. With the site at 0 and the neighbour at 0.2 on a line, a
// corner halfway at 0.1 moves to 0.2, level with the neighbour.
void VoronoiGrid::adjust2surface() {
  logStream() << "adjust2surface ..." << endl;
  int n = innervorosize < vorosize ? innervorosize : vorosize;
  if (voroVertex == nullptr) n = 0;
  for (int i = 0; i < n; ++i) {
    Vertexx& site = voroVertex[i];
    for (int k = 0; k < kMaxNeighbors; ++k) {
      InterfaceWIN* face = site.interfaces[k];
      // The first null face ends the list, whereas a null or ordinary neighbour below only skips
      // its own face.
      if (face == nullptr) break;
      const Vertexx* w = site.nb[k];
      if (w == nullptr || !w->surfaceVertex) continue;
      const double d[3] = {w->x - site.x, w->y - site.y, w->z - site.z};
      for (int j = 0; j < kMaxFaceCorners; ++j) {
        DualMesh* c = face->corners[j];
        // Corners can be shared between faces, so the flag lets each one move once, for the first
        // face that reaches it. Flags are not cleared here: a corner that arrives with a nonzero
        // flag stays where it is.
        if (c == nullptr || c->flag != 0) continue;
        c->flag = 1;
        c->x += 0.5 * d[0];
        c->y += 0.5 * d[1];
        c->z += 0.5 * d[2];
      }
    }
  }
}

// Offers the face corners of the row's sites within the radius as new sites, and appends those
// accepted to the same row. Only the entries present at the start are scanned, so a new site is
// not refined again in the same call.
void VoronoiGrid::refineNearPointOnSurface(int s, const double* point, double radius) {
  if (surfaceSites == nullptr || DomainSize == nullptr || s < 0 || s >= recordCount(surfaceSites) ||
      s >= recordCount(DomainSize) || voroVertex == nullptr) {
    logStream() << "refineNearPointOnSurface: there are no sites of surface " << s << "." << endl;
    return;
  }
  Vertexx**& row = surfaceSites[s];
  const std::int64_t rowCapacity = recordCount(row);
  int g = DomainSize[s];
  // The count is cut to what the row can hold, so the scan stays inside it whatever DomainSize
  // says.
  if (g > rowCapacity) g = static_cast<int>(rowCapacity);
  int length = g;
  std::vector<int> added;
  bool full = false;
  // Smallest distance between two new sites: with a grid spacing of 0.2 it is 0.07.
  const double limit = 0.35 * InitialGridSpacing;
  for (int k = 0; k < g && !full; ++k) {
    // The radius is exclusive. Sites without neighbours have no faces to take corners from.
    const Vertexx* q = row[k];
    if (q == nullptr || q->surfaceVertex || pointDistance(*q, point) >= radius || q->numnb < 1) {
      continue;
    }
    const int level = q->refinementLevel;
    const int faces = q->numnb < kMaxNeighbors ? q->numnb : kMaxNeighbors;
    for (int f = 0; f < faces && !full; ++f) {
      const InterfaceWIN* face = q->interfaces[f];
      if (face == nullptr) continue;
      for (int j = 0; j < face->count && j < kMaxFaceCorners; ++j) {
        if (face->corners[j] == nullptr) continue;
        // Tested before the insertion, so that no site enters the site array without a place in
        // the surface's row.
        if (length >= rowCapacity) {
          logStream() << "The site row of surface " << s << " is full; no more sites are inserted."
                      << endl;
          full = true;
          break;
        }
        Vertexx* site = insertAtCorner(*this, *face->corners[j], limit, added, s, level, full);
        if (site != nullptr) row[length++] = site;
        if (full) break;
      }
    }
  }
  // Reached after an early stop too, so the sites inserted before a limit was met are counted.
  DomainSize[s] = length;
}

// Works like refineNearPointOnSurface, but selects the sites by their subdomain from the whole
// site array. It leaves DomainSize alone; growSubdomains rebuilds those counts.
void VoronoiGrid::refineNearPointInSubdomain(int subdomain, const double* point, double radius) {
  if (voroVertex == nullptr) return;
  // Fixed before the first insertion, so that the new sites, which join the same subdomain, are
  // not refined in turn.
  const int n = vorosize;
  std::vector<int> added;
  bool full = false;
  const double limit = 0.35 * InitialGridSpacing;
  for (int k = 0; k < n && !full; ++k) {
    // Insertions go past n and never move the array.
    const Vertexx& q = voroVertex[k];
    if (q.surfaceVertex || q.subdomain != subdomain || pointDistance(q, point) >= radius ||
        q.numnb < 1) {
      continue;
    }
    const int faces = q.numnb < kMaxNeighbors ? q.numnb : kMaxNeighbors;
    for (int f = 0; f < faces && !full; ++f) {
      const InterfaceWIN* face = q.interfaces[f];
      if (face == nullptr) continue;
      for (int j = 0; j < face->count && j < kMaxFaceCorners && !full; ++j) {
        if (face->corners[j] == nullptr) continue;
        insertAtCorner(*this, *face->corners[j], limit, added, subdomain,
                       voroVertex[k].refinementLevel, full);
      }
    }
  }
}

// Adds vertices to a sphere surface at the first corner of each dual edge around the vertices near
// the point. The corner is pushed along the ray from the centre onto the sphere: with centre 0, R
// = 2 and a corner at (0, 0, 2.1), the new vertex is (0, 0, 2).
void VoronoiGrid::refineSurfaceNearPoint(int s, const double* point, double radius) {
  if (suvoVertex == nullptr || suvosizepart == nullptr || surfCenter == nullptr ||
      surfRadius == nullptr || s < 0 || s >= NumberOfSurfaces || s >= recordCount(suvoVertex) ||
      suvoVertex[s] == nullptr) {
    logStream() << "refineSurfaceNearPoint: there is no surface " << s << "." << endl;
    return;
  }
  Vertexx* row = suvoVertex[s];
  const std::int64_t capacity = recordCount(row);
  const int n = suvosizepart[s];
  const double* centre = surfCenter + 3 * s;
  const double R = surfRadius[s];
  const double limit = 0.1 * InitialGridSpacing;
  int count = n;
  bool full = false;
  for (int k = 0; k < n && !full; ++k) {
    const Vertexx& v = row[k];
    if (pointDistance(v, point) >= radius || v.numnb < 1) continue;
    const int faces =
        v.numnb < quorvel::kMaxSurfaceNeighbors ? v.numnb : quorvel::kMaxSurfaceNeighbors;
    for (int f = 0; f < faces; ++f) {
      const InterfaceWIN* edge = v.interfaces[f];
      if (edge == nullptr || edge->corners[0] == nullptr) continue;
      const DualMesh* c = edge->corners[0];
      const double cp[3] = {c->x, c->y, c->z};
      bool near = false;
      // Starts at n, so a corner is compared with the vertices added in this call only.
      for (int a = n; a < count && !near; ++a) near = pointDistance(row[a], cp) < limit;
      if (near) continue;
      const double d[3] = {cp[0] - centre[0], cp[1] - centre[1], cp[2] - centre[2]};
      const double len = pointDistance(cp, centre);
      // A corner at the centre has no direction to project along; the negated test also turns away
      // NaN.
      if (!(len > 0)) continue;
      if (count >= capacity) {
        logStream() << "The vertex row of surface " << s
                    << " is full; no more vertices are inserted." << endl;
        full = true;
        break;
      }
      Vertexx& w = row[count];
      w = Vertexx();
      w.index = count;
      w.subdomain = static_cast<std::int16_t>(s);
      w.surfaceVertex = true;
      w.x = centre[0] + R * d[0] / len;
      w.y = centre[1] + R * d[1] / len;
      w.z = centre[2] + R * d[2] / len;
      // The unit direction from the centre is the sphere's outward normal at the new vertex.
      for (int e = 0; e < 3; ++e) w.normal[e] = d[e] / len;
      ++count;
    }
  }
  suvosizepart[s] = count;
}

// Grows each subdomain by one neighbour step: the sites that belong to it
// when its turn comes take their unassigned neighbours. Each site is
// counted once.
void VoronoiGrid::growSubdomains() {
  const int ns = NumberOfSurfaces > 0 ? NumberOfSurfaces : 0;
  quorvel::releaseRecords(DomainSize);
  // One count per surface. Subdomain NumberOfSurfaces, which addSubSurfaceVolumeElements gives to
  // the outer partners of the last surface, is neither counted nor grown here.
  DomainSize = quorvel::allocateRecords<int>(ns);
  if (voroVertex == nullptr) return;
  std::vector<int> members;
  for (int i = 0; i < ns; ++i) {
    members.clear();
    for (int k = 0; k < vorosize; ++k) {
      // The members are collected before any neighbour is taken, so a site gained in this turn
      // does not pass the subdomain on in the same turn. In a chain of subdomains 0, -1, -1 the
      // middle site becomes 0 and the last stays -1.
      if (voroVertex[k].subdomain == i) members.push_back(k);
    }
    DomainSize[i] += static_cast<int>(members.size());
    for (int k : members) {
      Vertexx& site = voroVertex[k];
      for (int j = 0; j < site.numnb && j < kMaxNeighbors; ++j) {
        Vertexx* w = site.nb[j];
        // A taken site is no longer -1, so it cannot be taken or counted twice. Where two
        // subdomains touch the same free site, the lower number wins because its turn comes first.
        if (w != nullptr && w->subdomain == -1) {
          w->subdomain = static_cast<std::int16_t>(i);
          ++DomainSize[i];
        }
      }
    }
  }
}

// A missing back-link is added with the face the two sites share.
void VoronoiGrid::makeNeighborhoodsMutual() {
  if (voroVertex == nullptr) return;
  for (int i = 0; i < vorosize; ++i) {
    Vertexx& site = voroVertex[i];
    for (int k = 0; k < site.numnb && k < kMaxNeighbors; ++k) {
      Vertexx* q = site.nb[k];
      if (q == nullptr) continue;
      bool present = false;
      for (int j = 0; j < q->numnb && j < kMaxNeighbors && !present; ++j) {
        present = q->nb[j] == &site;
      }
      if (present) continue;
      // With the neighbour's list full, the link stays one-sided and only the message records it.
      if (q->numnb >= kMaxNeighbors) {
        logStream() << "Site " << q->index << " has " << kMaxNeighbors
                    << " neighbours; the link back to site " << i << " is not added." << endl;
        continue;
      }
      q->nb[q->numnb] = &site;
      // Both sites point to the same face record, so a change made through one of them is seen by
      // the other.
      q->interfaces[q->numnb] = site.interfaces[k];
      ++q->numnb;
    }
  }
}

// Clears the surface flags of subdomain 0 and of those subdomain 1 sites that have no neighbour in
// subdomain 2, then merges 0 into 1. Sites of other subdomains are left as they are.
void VoronoiGrid::normalizeSubdomainFlags() {
  if (voroVertex == nullptr) return;
  for (int i = 0; i < vorosize; ++i) {
    Vertexx& site = voroVertex[i];
    if (site.subdomain == 0) {
      site.surfaceVertex = false;
      site.surf2Vertex = false;
    } else if (site.subdomain == 1) {
      bool outerNeighbour = false;
      for (int k = 0; k < site.numnb && k < kMaxNeighbors; ++k) {
        if (site.nb[k] != nullptr && site.nb[k]->subdomain == 2) outerNeighbour = true;
      }
      if (!outerNeighbour) {
        site.surfaceVertex = false;
        site.surf2Vertex = false;
      }
    }
  }
  for (int i = 0; i < vorosize; ++i) {
    // Comes after the flags are settled. Renamed beforehand, a subdomain 0 site touching subdomain
    // 2 would be treated as subdomain 1 and keep its flags.
    if (voroVertex[i].subdomain == 0) voroVertex[i].subdomain = 1;
  }
}

void VoronoiGrid::setDatasetIndex(int value) { datasetIndex = value; }
