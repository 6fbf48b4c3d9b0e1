// Surface tesselation from voxels: the surface shell of binaryVolume, its node
// graph (or the cube test geometry) and the Voronoi partition of the nodes.
#include "segmentation/tesselation/tesselation_construction.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;
using namespace tessbuild;

namespace {

// Extents of the inner-voxel loops: the stack's ranges, never past either volume.
struct Extents {
  // Exclusive limits that still include the border layer. The loops run from 1 to n - 2, so an
  // extent of 10 visits 1 to 8 and an extent of 2 or less visits nothing.
  int nx, ny, nz;
};

Extents innerExtents(int xr, int yr, int nz, const quorvel::Volume<unsigned char>& a,
                     const quorvel::Volume<unsigned char>& b) {
  return {std::min({xr, a.nx(), b.nx()}), std::min({yr, a.ny(), b.ny()}),
          std::min({nz, a.nz(), b.nz()})};
}

// Each nonzero byte adds one, whatever its value. buildSurfaceNodeGraph sizes its node array with
// this count, so the bounds and the test here must match those of its filling loop.
int countInner(const quorvel::Volume<unsigned char>& v, const Extents& e) {
  int n = 0;
  for (int x = 1; x < e.nx - 1; ++x)
    for (int y = 1; y < e.ny - 1; ++y)
      for (int z = 1; z < e.nz - 1; ++z) n += v.at(x, y, z) != 0;
  return n;
}

// The 6 face, 8 corner and 12 edge neighbours of a voxel. The zero step is absent, so a node never
// links to itself, and the order of the rows is the order of each node's neighbour list.
const int kShellSteps[26][3] = {
    {1, 0, 0},    {-1, 0, 0}, {0, 1, 0},   {0, -1, 0},  {0, 0, 1},   {0, 0, -1}, {1, 1, 1},
    {-1, -1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, 1, -1},  {1, -1, 1}, {1, -1, -1},
    {-1, -1, 0},  {-1, 0, 1}, {-1, 0, -1}, {-1, 1, 0},  {0, -1, -1}, {0, -1, 1}, {0, 1, -1},
    {0, 1, 1},    {1, 0, 1},  {1, -1, 0},  {1, 0, -1},  {1, 1, 0}};

}  // namespace

// Keeps an object voxel in the shell when at least one of its six face neighbours is empty; gaps
// across an edge or corner do not count. A solid 3x3x3 block away from the border gives 26 shell
// voxels and one deleted one.
void SurfaceTesselation::extractVoxelSurface() {
  // Cleared before the early return, so an empty volume does not leave the size of an earlier
  // object.
  SurfaceSize = 0;
  if (binaryVolume.empty()) {
    logStream() << "No segmented volume to extract a surface from." << endl;
    return;
  }
  // The shell is written where the object is; give it the object's extents.
  if (surfaceShell.nx() != binaryVolume.nx() || surfaceShell.ny() != binaryVolume.ny() ||
      surfaceShell.nz() != binaryVolume.nz())
    surfaceShell.reset(binaryVolume.nx(), binaryVolume.ny(), binaryVolume.nz(), 0);
  const Extents e = innerExtents(xrange, yrange, nslices, binaryVolume, surfaceShell);
  // Counted before the fill below, so this is the shell left by the previous run, or 0 after a
  // resize.
  logStream() << "bh=" << countInner(surfaceShell, e) << endl;
  logStream() << "b_=" << countInner(binaryVolume, e) << endl;
  // The shell is this object's: bytes an earlier object left would become
  // nodes of a surface that is not there.
  std::fill(surfaceShell.data(), surfaceShell.data() + surfaceShell.size(), 0);

  int deleted = 0, total = 0;
  for (int y = 1; y < e.ny - 1; ++y)
    for (int x = 1; x < e.nx - 1; ++x)
      for (int z = 1; z < e.nz - 1; ++z) {
        if (!binaryVolume.at(x, y, z)) continue;
        ++total;
        // The loops stay off the border layer, so each of these six reads lies inside the volume.
        const bool enclosed = binaryVolume.at(x + 1, y, z) && binaryVolume.at(x - 1, y, z) &&
                              binaryVolume.at(x, y + 1, z) && binaryVolume.at(x, y - 1, z) &&
                              binaryVolume.at(x, y, z + 1) && binaryVolume.at(x, y, z - 1);
        if (enclosed) {
          surfaceShell.at(x, y, z) = 0;
          ++deleted;
        } else {
          surfaceShell.at(x, y, z) = 1;
          ++SurfaceSize;
        }
      }
  logStream() << "deleted voxel =" << deleted << endl;
  logStream() << "SurfaceSize = " << SurfaceSize << endl;
  logStream() << "Totalvolume=" << total << endl;
  // Recounts over the same extents, so it should equal SurfaceSize, just as deleted and
  // SurfaceSize add up to the total.
  logStream() << "SurfaceSize check = " << countInner(surfaceShell, e) << endl;
}

// Works in two passes: the first creates the nodes and enters them in nodeGrid, the second links
// them. Linking has to wait, since a voxel's neighbours may come later in the scan.
void SurfaceTesselation::buildSurfaceNodeGraph() {
  // xsize becomes the divisor of the normalised coordinates, so it must be positive.
  if (surfaceShell.empty() || xsize <= 0) {
    logStream() << "No surface shell to build a node graph from." << endl;
    return;
  }
  const Extents e = innerExtents(xrange, yrange, nslices, surfaceShell, surfaceShell);
  // Sized by the shell as it stands, not by SurfaceSize, which may be stale;
  // nodeGrid and the links point into this array.
  std::vector<SurfaceNode>(static_cast<size_t>(countInner(surfaceShell, e))).swap(surfaceNodes);
  nodeGrid.reset(surfaceShell.nx(), surfaceShell.ny(), surfaceShell.nz(), nullptr);
  // One scale for all axes keeps the proportions. With xsize 200, voxel index 50 maps to 0.25 on
  // each axis.
  XSCALING = YSCALING = ZSCALING = xsize;
  // Integer division drops the half: with zmin 10 and a factor of 5 the shift is 10 - 2 - 10 = -2.
  // Slice 2 then lies at realZ 0 and slice 7 at one voxelSizeZ.
  const int zShift = zmin - zReplicationFactor / 2 - 2 * zReplicationFactor;
  const double zStep = zReplicationFactor > 0 ? voxelSizeZ / zReplicationFactor : 0.0;

  int n = 0;
  for (int y = 1; y < e.ny - 1; ++y)
    for (int x = 1; x < e.nx - 1; ++x)
      for (int z = 1; z < e.nz - 1; ++z) {
        if (!surfaceShell.at(x, y, z)) continue;
        // n stays below the array size because countInner used the same extents and the same
        // nonzero test.
        SurfaceNode& node = surfaceNodes[n];
        node.index = n;
        node.x = double(x) / XSCALING;
        node.y = double(y) / YSCALING;
        node.z = double(z) / ZSCALING;
        node.realX = (x + xmin) * voxelSizeX;
        node.realY = (y + ymin) * voxelSizeY;
        node.realZ = zStep * (z + zShift);
        node.i = static_cast<short>(x);
        node.j = static_cast<short>(y);
        node.k = static_cast<short>(z);
        node.region = 0;
        node.marked = 0;
        nodeGrid.at(x, y, z) = &node;
        ++n;
      }
  logStream() << "ZSTACK_MIN=" << ZSTACK_MIN << endl;
  logStream() << "ZSTACK_MAX=" << ZSTACK_MAX << endl;
  surfaceNodeCount = n;
  logStream() << "bbgsize=" << n << endl;

  for (SurfaceNode& node : surfaceNodes) {
    for (const auto& d : kShellSteps) {
      // Nodes lie off the border layer, so a single step in any direction stays inside both
      // volumes.
      const int a = node.i + d[0], b = node.j + d[1], c = node.k + d[2];
      if (!surfaceShell.at(a, b, c)) continue;
      // A shell voxel on the volume's border has no node.
      SurfaceNode* other = nodeGrid.at(a, b, c);
      if (!other) continue;
      // Lengths are in normalised units, not in the physical ones of realPosition.
      node.neighbourLengths[node.neighbourCount] =
          static_cast<float>(length(minus(position(node), position(*other))));
      node.neighbours[node.neighbourCount++] = other;
    }
  }
}

// Lays a 200 by 200 lattice on each of six faces, 240000 nodes in all. Points on an edge or corner
// are placed once for each face that holds them, so several nodes can share one position.
void SurfaceTesselation::buildCubeSurfaceNodes() {
  cubeExtentX = cubeExtentY = cubeExtentZ = 200;
  const int ext = cubeExtentX;
  const size_t count = static_cast<size_t>(6) * ext * ext;
  std::vector<SurfaceNode>(count).swap(surfaceNodes);
  nodeGrid.clear();  // it pointed into the array just replaced
  // This gives 0.01, so the lattice runs from -1 to 0.99, the value of far.
  nodeSpacing = 2.0 / ext;
  const double origin = -1.0;
  const double far = origin + (ext - 1) * nodeSpacing;

  int n = 0;
  auto place = [&](double a, double b, double c) {
    SurfaceNode& node = surfaceNodes[n];
    node.index = n;
    node.neighbourCount = 0;
    node.x = a;
    node.y = b;
    node.z = c;
    ++n;
  };
  auto at = [&](int g) { return origin + nodeSpacing * g; };
  for (double z : {origin, far})
    for (int i = 0; i < ext; ++i)
      for (int j = 0; j < ext; ++j) place(at(i), at(j), z);
  for (double y : {origin, far})
    for (int i = 0; i < ext; ++i)
      for (int k = 0; k < ext; ++k) place(at(i), y, at(k));
  for (double x : {origin, far})
    for (int k = 0; k < ext; ++k)
      for (int j = 0; j < ext; ++j) place(x, at(j), at(k));
  surfaceNodeCount = n;

  logStream() << "connection neighbors ..." << endl;
  // Every pair closer than one spacing, found through the lattice cell of
  // each node instead of comparing all pairs; neighbours keep node order.
  const double reach = nodeSpacing + 1e-10;
  // Rounds rather than truncates, so a coordinate slightly below its lattice point still gets the
  // right cell.
  auto cell = [&](double v) { return static_cast<int>(std::lround((v - origin) / nodeSpacing)); };
  // Packs three cell numbers into one integer. Cells run from 0 to 199 and the search goes one
  // further each way, so with 2 added the values are 1 to 202, never negative and below 1024, and
  // no two cells share a key.
  auto key = [&](int a, int b, int c) {
    return (static_cast<int64_t>(a + 2) * 1024 + (b + 2)) * 1024 + (c + 2);
  };
  std::map<int64_t, std::vector<int>> cells;
  for (const SurfaceNode& node : surfaceNodes)
    cells[key(cell(node.x), cell(node.y), cell(node.z))].push_back(node.index);
  for (SurfaceNode& node : surfaceNodes) {
    std::vector<int> near;
    const int a = cell(node.x), b = cell(node.y), c = cell(node.z);
    // A node within reach is at most one lattice step away on each axis, so these 27 cells hold
    // every candidate.
    for (int da = -1; da <= 1; ++da)
      for (int db = -1; db <= 1; ++db)
        for (int dc = -1; dc <= 1; ++dc) {
          auto it = cells.find(key(a + da, b + db, c + dc));
          if (it == cells.end()) continue;
          // Accepts nodes one step along an axis, at 0.01, and other nodes at the same position,
          // at 0; a diagonal step, about 0.0141, is too far.
          for (int k : it->second)
            if (k != node.index && length(minus(position(node), position(surfaceNodes[k]))) < reach)
              near.push_back(k);
        }
    // Cells are visited by place, not by index. Sorting restores node order and makes the lowest
    // indices the ones kept if the capacity is reached.
    std::sort(near.begin(), near.end());
    for (int k : near) {
      if (node.neighbourCount >= kNodeNeighbourCapacity) break;
      node.neighbours[node.neighbourCount++] = &surfaceNodes[k];
    }
  }
  logStream() << "bgsize=" << n << endl;
  logStream() << "finished tesselation." << endl;
}

// Gives each node the index of its nearest vertex by comparing it with all of them in physical
// coordinates. The strict comparison leaves a tie with the lower index.
void SurfaceTesselation::computeVoronoiGrid() {
  logStream() << "Start computing voronoi grid ..." << endl;
  // The count may not exceed the array, so the smaller of the two bounds the loop.
  const int vertexCount = std::min(voronoiVertexCount, static_cast<int>(voronoiVertices.size()));
  short previous = 0;
  for (SurfaceNode& node : surfaceNodes) {
    double best = 1000000;
    int region = -1;
    for (int v = 0; v < vertexCount; ++v) {
      const double d = length(minus(realPosition(node), realPosition(voronoiVertices[v])));
      if (d < best) {
        best = d;
        region = v;
      }
    }
    // A node with no vertex closer than the starting limit takes the region of the node before it,
    // or 0 if it is the first. With no vertices at all, every node gets region 0.
    node.region = region >= 0 ? static_cast<short>(region) : previous;
    previous = node.region;
  }
  logStream() << "done computing voronoi." << endl;
}

// Makes two vertices neighbours where a node of one region links to a node of the other, so the
// regions must be assigned first. Each node adds only to its own vertex's list; the opposite entry
// comes from the node on the other side.
void SurfaceTesselation::linkVoronoiNeighbours() {
  const int vertexCount = std::min(voronoiVertexCount, static_cast<int>(voronoiVertices.size()));
  // Runs over the whole array, unused slots included, and drops the triangle counts along with the
  // old links.
  for (TesselationVertex& v : voronoiVertices) {
    v.neighbourCount = 0;
    v.triangleCount = 0;
  }
  for (const SurfaceNode& node : surfaceNodes) {
    const int r = node.region;
    if (r < 0 || r >= vertexCount) continue;
    TesselationVertex& owner = voronoiVertices[r];
    for (int k = 0; k < node.neighbourCount; ++k) {
      const int other = node.neighbours[k]->region;
      if (other == r || other < 0 || other >= vertexCount) continue;
      TesselationVertex* target = &voronoiVertices[other];
      auto end = owner.neighbours.begin() + owner.neighbourCount;
      // Many node pairs cross the same border, so the used part of the list is searched to enter
      // each neighbour once.
      if (std::find(owner.neighbours.begin(), end, target) != end) continue;
      if (owner.neighbourCount >= kVertexNeighbourCapacity) {
        logStream() << "Too many neighbours at vertex " << r << endl;
        continue;
      }
      owner.neighbours[owner.neighbourCount++] = target;
    }
  }
}

// Moves each vertex to the node of its region nearest to the region's centroid. The centroid of a
// curved patch lies off the surface, hence the second search. Node regions are not updated here;
// computeVoronoiGrid has to run again for that.
void SurfaceTesselation::relaxVoronoiVertices() {
  const int vertexCount = std::min(voronoiVertexCount, static_cast<int>(voronoiVertices.size()));
  if (surfaceNodes.empty()) return;
  int previousNode = 0;
  for (int v = 0; v < vertexCount; ++v) {
    Vec3 centre{0, 0, 0};
    int members = 0;
    for (const SurfaceNode& node : surfaceNodes)
      if (node.region == v) {
        for (int a = 0; a < 3; ++a) centre[a] += realPosition(node)[a];
        ++members;
      }
    // A vertex whose region has no nodes lands on the node chosen for the vertex before it, or on
    // node 0 if it is the first.
    int chosen = previousNode;
    if (members > 0) {
      for (double& c : centre) c /= members;
      double best = 1e7;
      for (const SurfaceNode& node : surfaceNodes) {
        if (node.region != v) continue;
        const double d = length(minus(realPosition(node), centre));
        if (d < best) {
          best = d;
          // The index is used below as a position in surfaceNodes, so the two must agree, as the
          // builders in this file ensure.
          chosen = node.index;
        }
      }
    }
    // Each position takes the node's of its kind: the node searches compare
    // normalised positions, the voxel tests map physical ones.
    placeOnNode(voronoiVertices[v], surfaceNodes[chosen], chosen);
    previousNode = chosen;
  }
}

// Fills the next free slot and never grows the array, so pointers to existing vertices stay valid.
// On a bad node index or a full array it logs, returns false and changes nothing.
bool SurfaceTesselation::appendVertexOnNode(int node) {
  if (node < 0 || node >= static_cast<int>(surfaceNodes.size())) {
    logStream() << "No node " << node << " to place a vertex on." << endl;
    return false;
  }
  if (voronoiVertexCount < 0 || voronoiVertexCount >= static_cast<int>(voronoiVertices.size())) {
    logStream() << "No room for more vertices." << endl;
    return false;
  }
  // The old count serves as both the slot and the new vertex's index, so it is raised only
  // afterwards.
  voronoiVertices[voronoiVertexCount] =
      vertexOnNode(surfaceNodes[node], voronoiVertexCount, node, 1);
  ++voronoiVertexCount;
  return true;
}

void SurfaceTesselation::loadSingleImageStub() {
  logStream() << "Currently unused method." << endl;
}
