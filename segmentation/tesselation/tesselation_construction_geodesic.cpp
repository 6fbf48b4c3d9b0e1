// Surface tesselation from voxels: path lengths over the node graph and the
// refinement between vertices whose surface path is much longer than their
// straight distance.
#include <cmath>
#include <deque>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/tesselation/tesselation_construction.h"

using quorvel::endl;
using quorvel::logStream;
using namespace tessbuild;

double SurfaceTesselation::computeGeodesicDistance(int startNode, int targetNode) {
  const int count = static_cast<int>(surfaceNodes.size());
  if (startNode < 0 || startNode >= count || targetNode < 0 || targetNode >= count) return 0.0;
  for (SurfaceNode& node : surfaceNodes) {
    node.distance = 0.0;
    node.reached = 0;
    node.expanded = 0;
    // A step of no known length keeps this class instead of one left over
    // from an earlier search.
    node.level = 0;
  }
  SurfaceNode& start = surfaceNodes[startNode];
  SurfaceNode& target = surfaceNodes[targetNode];
  start.reached = 1;
  start.level = 0;
  std::deque<SurfaceNode*> list{&start};
  const double classes[3] = {nodeSpacing, nodeSpacing * std::sqrt(2.0),
                             nodeSpacing * std::sqrt(3.0)};
  while (!list.empty()) {
    const size_t wave = list.size();
    for (int level = 0; level < 3; ++level)
      for (size_t w = 0; w < wave; ++w) {
        SurfaceNode* p = list[w];
        if (p->level != level) continue;
        for (int k = 0; k < p->neighbourCount; ++k) {
          SurfaceNode* h = p->neighbours[k];
          if (h->reached) continue;
          const double step = length(minus(position(*p), position(*h)));
          h->reached = 1;
          h->distance = p->distance + step;
          for (int c = 0; c < 3; ++c)
            if (std::fabs(step - classes[c]) < 1e-10) h->level = static_cast<short>(c);
          list.push_back(h);
          if (h == &target) return target.distance;
        }
        p->expanded = 1;
      }
    list.erase(list.begin(), list.begin() + static_cast<long>(wave));
  }
  return target.distance;
}

int SurfaceTesselation::walkDownDistanceField(int, int startNode) const {
  const int count = static_cast<int>(surfaceNodes.size());
  if (startNode < 0 || startNode >= count) return 0;
  const SurfaceNode* a = &surfaceNodes[startNode];
  const double target = 0.5 * a->distance;
  const double tolerance = 1.8 * nodeSpacing;
  // The walk may climb as well as descend; it ends after as many steps as
  // there are nodes rather than circling for ever.
  for (int steps = 0; steps <= count; ++steps) {
    double best = 1000000;
    const SurfaceNode* candidate = nullptr;
    for (int k = 0; k < a->neighbourCount; ++k) {
      const SurfaceNode* h = a->neighbours[k];
      if (!(h->distance > 0 && h->distance < best)) continue;
      best = h->distance;
      candidate = h;
      if (std::fabs(h->distance - target) < tolerance) return h->index;
    }
    if (!candidate) break;
    a = candidate;
  }
  return a->index;
}

void SurfaceTesselation::refineVoronoiVerticesByGeodesicRatio(bool refine) {
  for (TesselationVertex& v : voronoiVertices) v.processed = 0;
  for (SurfaceNode& node : surfaceNodes) node.marked = 0;
  // Vertices appended during the pass are visited too.
  for (int i = 0; i < voronoiVertexCount && i < static_cast<int>(voronoiVertices.size()); ++i) {
    TesselationVertex& v = voronoiVertices[i];
    v.processed = 1;
    for (int k = 0; k < v.neighbourCount; ++k) {
      const TesselationVertex& r = *v.neighbours[k];
      if (r.processed) continue;
      const double geodesic = computeGeodesicDistance(v.nodeIndex, r.nodeIndex);
      if (!refine) continue;
      const double euclid = length(minus(position(v), position(r)));
      if (euclid <= 0) continue;  // two vertices on one spot give no ratio
      const double ratio = geodesic / euclid;
      logStream() << v.nodeIndex << " " << r.nodeIndex << "geodist/eucdist = " << ratio << endl;
      if (ratio > 1.2) appendVertexOnNode(walkDownDistanceField(v.nodeIndex, r.nodeIndex));
    }
  }
}

int SurfaceTesselation::tracePathToVertex(int node, int vertex) {
  const int count = static_cast<int>(surfaceNodes.size());
  if (node < 0 || node >= count || vertex < 0 || vertex >= static_cast<int>(voronoiVertices.size()))
    return 0;
  const Vec3 goal = position(voronoiVertices[vertex]);
  const SurfaceNode* current = &surfaceNodes[node];
  double best = 1000000;
  int steps = 0;
  // best only falls, so the walk visits each node at most once.
  for (;;) {
    const SurfaceNode* candidate = nullptr;
    for (int k = 0; k < current->neighbourCount; ++k) {
      const SurfaceNode* h = current->neighbours[k];
      if (position(*h) == goal) return steps;
      const double d = length(minus(position(*h), goal));
      if (d < best) {
        best = d;
        candidate = h;
      }
    }
    if (!candidate) return steps;
    logStream() << candidate->index << " mindist=" << best << endl;
    ++steps;
    current = candidate;
  }
}
