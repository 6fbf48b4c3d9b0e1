// VoronoiGrid: the application's one grid object. It holds the grid settings,
// the volume sites with their cell corners and faces, one surface grid per
// surface, the dual tetrahedra, loaded simulation results and the history
// tables of the computations; every grid operation is a method working on
// these fields. Views read the fields and never write them.
//
// A fresh grid holds the default settings, null arrays and zero counts.
// Arrays come from allocateRecords (record_arrays.h) so that the grid can
// release exactly what exists. The grid reaches the main window only through
// GridHost.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <list>

#include "grid/grid_host.h"
#include "grid/kernel/grid_records.h"
#include "grid/kernel/heap_table.h"

class VoronoiGrid {
 public:
  explicit VoronoiGrid(quorvel::GridHost* mainWindow);
  ~VoronoiGrid();
  VoronoiGrid(const VoronoiGrid&) = delete;
  VoronoiGrid& operator=(const VoronoiGrid&) = delete;

  // ---------------------------------------------------------------- fields

  QhullRegion* qhullRegions = nullptr;  // qhullRegionCount used
  std::list<Vertexx> siteNodeList;      // copies of icosphere vertices (debug view)
  std::list<Vertexx> spareNodeList;     // emptied by the test sphere generator only
  std::list<EdgeNode> edgeNodeList;
  std::list<TetraNode> tetraNodeList;
  std::list<ListTriangle> triList;      // icosphere triangles
  std::list<ListTriangle> baseTriList;  // icosahedron faces
  std::list<ListTriangle> subTriList;   // subdivided faces
  Vertexx* icoVertex = nullptr;
  IcoTriangle* icoTriangles = nullptr;
  std::list<IcoTriangle> triNodeList;  // copies of the icosphere triangles (debug view)
  Vertexx* voroVertex = nullptr;       // volume sites, vorosize used
  Vertexx* oldvoroVertex = nullptr;    // copies of the sites before they move
  Vertexx** suvoVertex = nullptr;      // row s: suvosizepart[s] surface vertices
  Vertexx** suvoVertexAlt = nullptr;   // read by a debug view; nothing sets it
  int datasetIndex = 0;
  bool surfconcAllocated = false;
  MeasuringPoint* bgPoints = nullptr;           // bgPointCount of them
  DualMesh* dualmesh = nullptr;                 // dualsize used
  DualMesh* qhullVertices = nullptr;            // qhullVertexCount used
  Tetra* tetragrid = nullptr;                   // tetrasize used
  SurfTri** surftrigrid = nullptr;              // row s: surftrisizepart[s] triangles
  DualMesh** surfdualmesh = nullptr;            // row s: surface dual points
  InterfaceWIN* interfaceArray = nullptr;       // interfacesize used
  InterfaceWIN** surfinterfaceArray = nullptr;  // row s: surface dual edges
  MeasuringPoint* markerPoints = nullptr;       // bgPointCount of them
  int siteCounter = 0;
  int vorosize = 0;
  int innervorosize = 0;
  int strictlyinnervorosize = 0;
  int ballSiteCount = 0;
  int shellSiteCount = 0;
  int dualsize = 0;
  int qhullVertexCount = 0;
  // Regions of the qhull import. Kept apart from vorosize, which counts the
  // volume sites that voroVertex holds.
  int qhullRegionCount = 0;
  int interfacesize = 0;
  int suvosize = 0;
  int surfdualcounter = 0;
  int surfinterfacecounter = 0;
  int tetrasize = 0;
  int lastsurftrisize = 0;
  int* surftrisizepart = nullptr;
  int numberoftimesteps = 0;
  double** conctimex = nullptr;       // one row of 500 time steps per volume site
  double** conctimex_surf = nullptr;  // one row of 500 time steps per surface element
  double maxconc = 0;
  double maxconc_surf = 0;
  int currentSurface = 1;
  quorvel::HeapTable<double> conchistory{quorvel::kConcHistorySites, quorvel::kConcHistoryColumns};
  quorvel::HeapTable<double> concseries{quorvel::kHistoryCells, quorvel::kHistorySteps};
  quorvel::HeapTable<double> historyA{quorvel::kHistoryCells, quorvel::kHistorySteps};
  quorvel::HeapTable<double> historyB{quorvel::kHistoryCells, quorvel::kHistorySteps};
  quorvel::HeapArray<double> historyTime{quorvel::kHistorySteps};
  double meanSiteSpacing = 0;
  int nbLimit = 0;
  int bgPointCount = 0;
  MeasuringPoint measuringLine[quorvel::kMeasuringPoints] = {};
  quorvel::HeapTable<double> measuringSeries{quorvel::kMeasuringPoints, quorvel::kHistorySteps};
  quorvel::HeapTable<RkTestPoint> rkTestResults{quorvel::kRkTestSeries, quorvel::kRkTestEntries};
  Vertexx*** surfaceSites = nullptr;  // per surface: site pointers, DomainSize[s] of them
  double latticeSpacing = 0;
  int NumberOfElementsInCube = 1500;
  double SurfaceAdjustment = 1.2;
  double InitialGridSpacing = 0;
  int NumberOfRefinementSteps = 0;
  int NumberOfSurfaces = 1;
  double* surfMinSpacing = nullptr;
  int* suvosizepart = nullptr;
  int* surfdualsizepart = nullptr;
  int* surfinterfacesizepart = nullptr;
  double* surfCenter = nullptr;  // three per surface
  double* surfRadius = nullptr;
  int* DomainSize = nullptr;
  quorvel::GridHost* mainWindow = nullptr;
  bool tetragridPresent = false;
  IntersectionLine intersectionLines[quorvel::kMaxIntersectionLines] = {};
  int numIntersectionLines = 0;
  int intersectionLinesPresent = 0;
  double zmin = 0.0;
  double zmax = 0.0;
  bool skipSubdomainZero = true;
  double innerRadius = 0.8;
  int DomainCount[quorvel::kDomainCounts] = {};
  bool twoSurfaces = true;

  // ------------------------------------------------ main-window effects

  // Through mainWindow; nothing happens without one.
  void enableHostAction(quorvel::GridAction action);
  void markGridPresent();
  void markTetragridPresent();

  // Runs a grid operation under runGridStep (generation_support.h): a limit
  // error or an allocation failure inside it is reported as one line ("...;
  // the operation was stopped and the previous grid is kept.") and ends it;
  // true when it ran to the end. An operation that must keep the previous
  // grid builds into new arrays and swaps them in only at its end.
  bool runGuarded(const char* operation, const std::function<void()>& body);

  // ------------------------------------------------ vector helpers

  static void crossProduct(const double* a, const double* b, double* out);
  static double dotProduct(const double* a, const double* b);
  static bool sameSide(const double* A, const double* B, const double* C, const double* P);
  static bool LineTriangleIntersection(double* out, const double* P0, const double* D,
                                       const double* A, const double* B, const double* C);
  static void normalize(double* v);

  // ------------------------------------------------ sorts and selections

  static void quicksortByKey(NeighborCandidate* list, int lo, int hi);
  static double selectKthSmallest(NeighborCandidate* list, int k, int n);
  static void swapEntries(NeighborCandidate* list, int i, int j);
  static void bubbleSortDoubles(double* values, int n);
  static void sortCornersByAngle(DualMesh** corners, int n);
  static void sortSitesBySubdomain(Vertexx* sites, int n);
  static void bubbleSortEntries(NeighborCandidate* list, int n);
  static void sortPointersByX(Vertexx** sites, int n);
  static void sortPointersByX(DualMesh** points, int n);
  static void selectNearest50(NeighborCandidate* list, int n);
  static void selectNearest50Copy(NeighborCandidate* list, int n);
  int firstKeyAbove(const NeighborCandidate* list) const;
  static int partitionAroundEntry(NeighborCandidate* list, int lo, int hi, int pivot);
  static void quickSelectRecursive(NeighborCandidate* list, int lo, int hi, int k);
  static int partitionMedian(NeighborCandidate* list, int lo, int hi);
  static void quicksortEntries(NeighborCandidate* list, int lo, int hi);

  // ------------------------------------------------ cell routines

  // Adds the corners of site i's faces to its cellCorners, each once;
  // returns how many were added.
  int collectCellCorners(Vertexx* sites, int i);
  double computeVoroCellCtr(Vertexx* sites, int i, double* out);
  void orderFaceCornersByAngle(Vertexx* sites, int i);
  void orderFaceCornersByWalk(Vertexx* sites, int i);
  int indexClosestToCenter();

  // ------------------------------------------------ kernel test routines

  static double factorial(int n);
  static int halfSpaceSide(const double* P0, const double* P, const double* nrm);
  static int markConvexHull2D(Vertexx* sites, int n);
  void checkCellCorners(Vertexx* sites, int i);
  void testRungeKutta();

  // ------------------------------------------------ sphere surfaces

  void GenerateSurface(int s, double R, const double* c);
  void surfinnerVoro(int s, int passes);
  double surfaceCellCentroidOnSphere(Vertexx** rows, double* out, int i, int s);
  void removeVerticesNearSurface();
  void addSubSurfaceVolumeElements();
  void generateSecondTier();
  int printSurfaceRings(double radius);
  void removeCloseVertices();
  static void surface_thread(ThreadArgs* args);

  // ------------------------------------------------ spherical volume grid

  void generateSphericalGrid();
  void generateInitialSphericalGrid();
  void iterateVolumeGrid(int passes);
  void computeVolume();
  void iterateVolumeGridThreeTimes();
  void computeSingleVoronoiCell(int vi, const int* missed, int missedCount);
  void cleanUpBorder();
  // table: innervorosize rows of 50 entries.
  void buildNearestTable(NeighborCandidate* table, int n);
  void generateRandomSphereGrid();
  void initVoroVertexTestSites();

  // ------------------------------------------------ volume grid from surfaces

  void generate_initialize_anygeom();
  void generateInitialBoundedGrid();
  int pointInsideSurface(const Vertexx& point, int s);
  void addSurfaceVertexPairs();
  void generateVolumeGrid(int iterations);

  // ------------------------------------------------ surface dual grid

  void computeSurfaceDualGrid();
  void buildSurfaceDualGrid(int s);
  int surfaceIntersectionLines(int i, IntersectionLine* lines, int s);
  int surfaceIntersectionLinesNearest(int i, IntersectionLine* lines, int s);
  void surfaceCellPolygonCentroid(Vertexx* sites, Vertexx* result, int i, int n);

  // ------------------------------------------------ tetrahedral grid and tetra file

  // Builds the tetrahedra and the surface triangles (with outward normals)
  // into new arrays and replaces the previous ones. A neighbour meets a cell
  // corner when it is as far from it as the site, by the positions the cells
  // were built from (oldvoroVertex when it holds every site: a generation that
  // moves its sites after building their cells keeps the earlier copies
  // there; else the sites themselves), or when their shared face holds the
  // corner (all that a loaded grid, which keeps only moved sites, can tell).
  void computeDualTetraGrid();
  // Both report a file that cannot be written or read and return false; a
  // failed load leaves the tetrahedra and triangles as they were. The file's
  // counts and indices are checked against the loaded grid.
  bool saveTetraGrid(const QString& name);
  bool loadTetraGrid(const QString& name);
  void checkSurfaceGridRedundancies();
  int testLineTriangleIntersection();
  // Releases the tetrahedra and surface triangles, empties the surface
  // vertices' triangle lists and clears tetragridPresent: every generation
  // and load starts from here.
  void resetTetraGrid();

  // ------------------------------------------------ surface grid files and test geometries

  void loadSurfaceGrid();
  void loadTwoSurfaceGrids();
  int countSitesInSubdomain(int subdomain);
  void generateMeasuringLine();
  void deformSurfaceTop();
  void deformSurfaceBottom();
  void generateTestSphereSites();
  void addTriangle(double ax, double ay, double az, double bx, double by, double bz, double cx,
                   double cy, double cz);
  void addSubdividedTriangle(double ax, double ay, double az, double bx, double by, double bz,
                             double cx, double cy, double cz);
  std::list<ListTriangle> subdivideTriangles(int level, std::list<ListTriangle> list);
  std::list<ListTriangle> buildIcosphere();
  void generateIcosphereSurface();
  void convertTriangleListToSurfaceGrid(std::list<ListTriangle> list);

  // ------------------------------------------------ site refinement and repair

  void removeFlaggedSites();
  void adjust2surface();
  void refineNearPointOnSurface(int s, const double* point, double radius);
  void refineNearPointInSubdomain(int subdomain, const double* point, double radius);
  void refineSurfaceNearPoint(int s, const double* point, double radius);
  void growSubdomains();
  void makeNeighborhoodsMutual();
  void normalizeSubdomainFlags();
  void setDatasetIndex(int value);

  // ------------------------------------------------ grid file

  // Both append ".tetra" to name and return false when the grid file could
  // not be written or read. A load that fails leaves the grid untouched.
  bool savevoro(QString& name);
  bool loadvoro(QString& name);
  void loadDefaultGrid(int selector);
  void printVoronoiVertices();

  // ------------------------------------------------ integrity checks

  int gridIntegrityCheck(int subdomain, int& areaFaults);
  int surfaceGridIntegrityCheck(int surface, int ignored);

  // ------------------------------------------------ reaction-diffusion

  void runFiniteVolume();
  void finiteVolumeReactionDiffusion(Vertexx* cells, int n);
  void solveReactionODE();

  // ------------------------------------------------ simulation results

  void loadSimulationData(const QString& simulationName, const QString& gridName);
  void loadSurfaceSimulationData(const QString& simulationName);
  void printMoleculeCounts(int subdomain, int steps);
  void printSurfaceElementMolecules(int element, int steps);

  // ------------------------------------------------ qhull import

  void readQhullGrid(const QString& name);

  // ------------------------------------------------ diffusion tests and partitioned cells

  void runVoronoiDiffusionTest(Vertexx* cells, int n);
  void runCubicDiffusionTest();
  void writeRadialProfiles(Vertexx* sites, int n, int initindex);
  static void voronoi_threadnolist(ThreadArgs* args);
  static void voronoi_threadnolistknownneighbors(ThreadArgs* args);
  static void surfacevoronoi_threadnolist(ThreadArgs* args);
};
