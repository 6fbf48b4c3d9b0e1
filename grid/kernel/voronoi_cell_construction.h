// The Voronoi cell construction that every volume generation shares: from a
// site and its nearest candidates, the bisector planes, the intersection
// points of plane triples, the points no candidate is nearer to (the cell's
// corners), the neighbours behind them and one face per neighbour. Also the
// nearest-candidate search the generations feed it with, and the step that
// stores built cells as DualMesh and InterfaceWIN records.
//
// The builder reproduces the construction's ordering exactly: triples in
// index order a < b < c, the candidate-by-candidate filter that replaces a
// dropped point by the last one, neighbours in the order their points
// name them, and face corners in point order. Grids built with the same
// candidates are therefore the same record for record.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/kernel/grid_records.h"

namespace quorvel {

// Tolerances and limits of one construction.
struct CellBuildSettings {
  double planeOffsetZero = 1e-10;  // plane offsets below this count as 0
  double filterTolerance = 1e-10;  // a candidate must be this much nearer to drop a point
  double farLimit = 100.0;         // points farther from the origin are dropped
  double equidistance = 1e-10;     // a point belongs to a face within this
  int maxPoints = 100000;          // plane-triple points kept per cell
  // Triples whose three candidates all have surfaceVertex set form no point:
  // next to a surface their planes meet outside the domain.
  bool skipSurfaceVertexTriples = false;
  // A face takes a corner once, however many points lie at its place.
  bool distinctFaceCorners = false;
};

// A candidate as the builder sees it.
struct CellCandidate {
  int index = 0;  // position in the site array
  double p[3] = {};
  std::uint8_t surfaceVertex = 0;
  std::uint8_t surf2Vertex = 0;
};

// One face of a built cell: its neighbour and its corners (a range of
// BuiltCell::corners).
struct BuiltFace {
  int neighbour = 0;
  int first = 0;
  int count = 0;
};

struct BuiltCorner {
  double p[3] = {};
  std::uint8_t surfacePlane = 0;  // one of its planes belongs to a surf2Vertex candidate
};

struct BuiltCell {
  int pointCount = 0;                // points left after the filter, extra points included
  int droppedCorners = 0;            // face corners past the face capacity
  int surfacePlanePoints = 0;        // triple points formed with a surf2Vertex candidate's plane
  int neighboursLeftOut = 0;         // extra neighbours that found no free slot
  std::vector<BuiltFace> faces;      // in neighbour order
  std::vector<BuiltCorner> corners;  // face by face
};

// What a cell next to a surface adds to its construction. Extra points join
// the filtered points (counted, and taken by every face they are as far from
// as the site) but name no neighbour when their first site index is below -1.
// Extra neighbours follow the ones the points name, when not among them and
// while the neighbour slots have room.
struct CellExtras {
  std::vector<PlaneTriplePoint> points;
  std::vector<CellCandidate> neighbours;
};

// The candidate record of sites[index].
CellCandidate cellCandidateOf(const Vertexx* sites, int index);

class VoronoiCellBuilder {
 public:
  explicit VoronoiCellBuilder(const CellBuildSettings& settings = CellBuildSettings());

  // Builds the cell of the site at p from candidates (nearest first; the
  // site itself is not among them). A candidate at the site's own position
  // bounds nothing and is passed over.
  void build(const double* p, const CellCandidate* candidates, int n, BuiltCell& cell);
  void build(const double* p, const CellCandidate* candidates, int n, const CellExtras& extras,
             BuiltCell& cell);

  // The points left after the last build's filter.
  const std::vector<PlaneTriplePoint>& points() const { return points_; }

 private:
  // Forms the points of the plane triples a < b < c in index order and
  // leaves in points_ those the filter keeps, in the order it leaves them.
  // Returns how many formed points have a surf2Vertex candidate's plane.
  int formAndFilterTriples(const double* p);
  // Points of the triples (a, b, c) for c = b + 1 .. plane count - 1 into
  // the run arrays, each with its drop pass where one of the nearest few
  // candidates decides it.
  void formRun(int a, int b, const double* p);
  // The first plane from `first` on whose candidate is nearer to (x, y, z)
  // than the site by the tolerance (reach: the point's distance to the site
  // less the tolerance), or the plane count when there is none.
  int dropPassFrom(double x, double y, double z, double reach, int first) const;
  // The filter's order of the kept points from every point's drop pass.
  void replayFilter();

  CellBuildSettings settings_;
  std::vector<BisectorPlane> planes_;
  std::vector<int> planeSite_;
  std::vector<double> offsets_;                    // per plane: normal . x = offset
  std::vector<const CellCandidate*> candidateOf_;  // per plane
  std::vector<PlaneTriplePoint> points_;
  std::vector<int> neighbours_;
  // The planes for the forming, padded: normals' x of every plane, then y,
  // then z, `stride_` apart; the candidates' positions alike; the offsets.
  int stride_ = 0;
  std::vector<double> planeNormal_, planePoint_, planeOffset_;
  // One run of triples (a, b, c), indexed by c: the point, its distance to
  // the site less the tolerance, and its drop pass or what else is known.
  std::vector<double> runX_, runY_, runZ_, runReach_;
  std::vector<std::uint8_t> runCode_;
  // Filter: per formed point its drop pass; points per pass; the list
  // (point per position) with each position's drop pass; the points that
  // pass every candidate, with their place among the formed points.
  std::vector<int> dropPass_, dropCount_, listed_;
  std::vector<std::uint8_t> passAt_;
  std::vector<int> keptOrdinal_;
  std::vector<PlaneTriplePoint> kept_;

  void appendExtraPoints(const CellExtras& extras);
  void appendExtraNeighbours(const CellExtras& extras, BuiltCell& cell);
};

// Nearest-candidate search over a site array: a bucket grid, so a site's
// nearest candidates come from the buckets around it instead of a scan of
// all sites.
class SiteBuckets {
 public:
  // Indexes sites 0..n-1.
  SiteBuckets(const Vertexx* sites, int n);

  // Appends to list every site of the given subdomain (the site itself
  // included) as far as needed for the k + 1 nearest to p to be among them:
  // the nearest k + 1 of list equal the nearest k + 1 of the subdomain.
  void gather(const double* p, int subdomain, int k, std::vector<NeighborCandidate>& list) const;

 private:
  int bucketOf(int c, double v) const;

  const Vertexx* sites_;
  int n_;
  double origin_[3] = {};
  double size_ = 1;
  int dims_[3] = {1, 1, 1};
  std::vector<int> start_;  // per bucket: first entry in order_
  std::vector<int> order_;  // site indices, bucket by bucket
};

// The candidates a cell of sites[i] is built from: the kCellCandidates
// nearest entries of list (selected and sorted in place, the site itself
// left out), then the sites `extra` that are not among them.
constexpr int kCellCandidates = 49;
void selectCellCandidates(const Vertexx* sites, int i, std::vector<NeighborCandidate>& list,
                          const std::vector<int>& extra, std::vector<CellCandidate>& used);

// Stores a built cell of sites[i]: one DualMesh per face corner appended
// at dualsize, one InterfaceWIN per face at interfacesize, the neighbours
// and faces linked into the site in face order. Throws GridLimitError when
// an array would overflow.
void storeBuiltCell(Vertexx* sites, int i, const BuiltCell& cell, DualMesh* dualmesh, int& dualsize,
                    int dualCapacity, InterfaceWIN* faces, int& interfacesize, int faceCapacity);
// The same for faces whose BuiltFace::first indexes `corners`.
void storeBuiltCell(Vertexx* sites, int i, const BuiltFace* builtFaces, int nfaces,
                    const BuiltCorner* corners, int ncorners, DualMesh* dualmesh, int& dualsize,
                    int dualCapacity, InterfaceWIN* faces, int& interfacesize, int faceCapacity);

// Removes neighbour k of a site together with its face, keeping the order of
// the others, and lowers numnb.
void removeNeighbourAt(Vertexx& site, int k);

// Removes every neighbour whose face has no corner.
void removeCornerlessFaces(Vertexx& site, int limit);

}  // namespace quorvel
