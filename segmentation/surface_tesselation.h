// segmentation: SurfaceTesselation and the records it holds for the other subsystems; its
// methods live in the sub-folders by concern (stack, components, files, interactive, two_d,
// tesselation). Uses platform/ only.
//
// SurfaceTesselation: the image-analysis widget and central widget of the main
// window. It owns one loaded z-stack and everything derived from it (voxel
// classes, component labels, per-component arrays, measures), its own surface
// tesselation, the cell-track table and the time-course objects. The methods
// here stay thin: they gather fields, call the free functions of their
// subsystem over plain data, and write the progress lines.
#pragma once

#include <QImage>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/volume.h"
#include "segmentation/components/packed_labels.h"

namespace quorvel {
class LabelVolumeWrites;
}

// Per-voxel intensities of the three channels, 0..255 each: one byte per
// channel keeps a 1024 x 1024 x 100 stack at 300 MB. A plain record, so that
// a volume of them is first written by its fill (VoxelRGB() is all zeros).
struct VoxelRGB {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
};

// Voxel classes of classMap.
enum VoxelClass : short {
  kClassBackground = 0,
  kClassGreen = 2,
  kClassBlue = 3,
  kClassGreenInterface = 10,  // green voxel with a blue face neighbour
};

// --- records of the surface tesselation (surface tesselation file) ---
#include "segmentation/tesselation/tesselation_file.h"
#include "segmentation/tesselation/tesselation_records.h"
// The cell-track table's record lives with the cell-track analysis.
#include "segmentation/cell_track_location.h"
#include "segmentation/cell_tracking.h"

// --- records of the cell tracks and the time course (tracking) ---
struct TimeCourseObject;

class SurfaceTesselation : public QWidget {
  Q_OBJECT

 public:
  SurfaceTesselation(QString dataDirectory, int sliceCount, QString fileStem, int greenThreshold,
                     int blueThreshold, double greenThresholdParameter,
                     double blueThresholdParameter, int minComponentSize);
  ~SurfaceTesselation() override;

  // Number of slices of the loaded stack (0 before any load).
  int getNumberOfSlices() const;
  // Start-up test paint into imageLabel.
  void textPaint();

  // `dataDirectory` up to and including its last "/", empty without "/".
  static QString parentDirectoryOf(const QString& dataDirectory);

 public slots:
  void displayImageSlice(int);
  void displayThreshold(int th, short color);
  void displayZ(int z);
  void concomp3D(int);
  void concomp3D_IL7(quorvel::Volume<short>*, int);
  void reconnectSegmentation(quorvel::Volume<short>*);
  void viewcc2D(int);
  void saveData();
  void saveDataConnectedComponent();
  void saveDataConnectedComponent4D();
  void analyzeProximity(QImage* img0, QImage* img1, int k, int** kcoords);
  void computeVoronoiProximityRegion(QImage* img, int ProximityDistance);
  void controlLowImageQualitySegmentation();
  void trackCells(int, int);
  void computeDensity(QImage* OrigImg, QImage* DensityImg);

 public:
  // --- slice stack loading and thresholds ---
  // Loads slices fileStem + (100 + z) + ".png" of directory; false when the
  // stack could not be loaded (the object is then unchanged).
  bool loadImageStack(QString directory, int sliceCount, QString fileStem);
  bool loadImageStackManual();
  void applyThreshold(QString directory);
  int dynamicThreshold(int channel, int z, int lag, int minimumFall, QString directory);

  // --- connected components and small-component removal ---
  // packBlueLabels: keep the filtered blue labels packed (packedBlueLabels)
  // instead of in blueLabels while the green ones are made; for a run that
  // only measures and writes them afterwards.
  void labelAndFilterComponents(bool packBlueLabels = false);
  void removeSmallBlueComponents(int minimum);
  void removeSmallGreenComponents(int minimum);
  void removeSmallBlueComponentsWithCentroids(int minimum);
  void countComponents(int minimum);
  void keepLargestBlueComponent();

  // --- channel surfaces, volumes and interfaces ---
  void measureSurfacesAndInterfaces();

  // --- label files, result files and the batch pipeline ---
  // Runs the whole pipeline on dataDirectory; false when it could not analyse
  // the data set or could not write one of its outputs.
  bool analyzeDatasetBatch();
  // Bodies of saveData and saveDataConnectedComponent(4D): false when an
  // output could not be written (each such file is named by one line) or
  // there is nothing to write.
  bool writeResultFiles();
  // volumes: the label volume files, already started by the caller (null:
  // started here).
  bool writeLabelFiles(bool variant4D, quorvel::LabelVolumeWrites* volumes = nullptr);
  std::unique_ptr<quorvel::LabelVolumeWrites> startLabelVolumes() const;
  // True when classMap and both label volumes hold the loaded extents.
  bool hasLabelledStack() const;
  // The blue labels: blueLabels, or packedBlueLabels when only they are held.
  quorvel::LabelSlices blueLabelSlices() const;
  // Writes a line and returns true when dataDirectory is empty: every output
  // path starts with it, and an empty one would point at the filesystem root.
  bool refuseWithoutDataDirectory() const;
  // Frees the volumes and the label colour and interface arrays, and resets
  // the stack geometry, so that the object holds no stack afterwards.
  void releaseBatchVolumes();

  // --- interactive segmentation and manual data sets ---
  // Asks for a slice file and the slice count and runs the pipeline on that
  // stack; only the histogram file is written, the results stay here.
  void segmentAnalyze();
  // Saves the result images and the results table of the stack loaded by
  // loadImageStackManual (DATAPATH_manual) and segmented here.
  void saveDataManual();

  // --- surface tesselation ---
  // "Load Surface Triangulation": the file is chosen in a dialog (the name is
  // not used); a file that cannot be read changes nothing.
  void openSurfaceTesselation(QString name);
  // "Save Surface Tesselation": the file is chosen in a dialog.
  void saveSurfaceTesselation(QString name);
  // "Parameterize/Tesselate Surface": the cube test geometry.
  void generateSurfaceTesselation();
  void buildBrickGrid();
  void buildBrickNodeGraph();
  void initVoronoiVertices();
  // Clears the interior flag of surface 0's triangles on the top and bottom face.
  void hideBoundaryTriangles();
  // Fields 1 to 11 of the tesselation file as they stand.
  TesselationHeader tesselationHeader() const;

  // --- surface tesselation construction (tesselation_construction*.cpp) ---
  // Each builder works on the tesselation fields and writes its progress lines.
  // Searches over nodes and vertices compare normalised positions; the tests
  // against binaryVolume map physical ones (micrometres) back to voxels.
  void extractVoxelSurface();
  void buildSurfaceNodeGraph();
  void buildCubeSurfaceNodes();
  void computeVoronoiGrid();
  void linkVoronoiNeighbours();
  void relaxVoronoiVertices();
  void computeVertexNormals();
  int nearestRegionNode(int vertex, int slot) const;
  void buildSurfaceTriangleGrid();
  void checkTesselationIntegrity();
  void refineSurfaceTesselation();
  double computeGeodesicDistance(int startNode, int targetNode);
  int walkDownDistanceField(int ignored, int startNode) const;
  void refineVoronoiVerticesByGeodesicRatio(bool refine);
  int tracePathToVertex(int node, int vertex);
  void scanNeighbourTriples() const;
  // Appends a vertex on the given node; false (and a line) when the vertex
  // array is full or the node does not exist.
  bool appendVertexOnNode(int node);

  // --- cell tracks ---
  // Installs what runs the tracking commands below (the tracking library's
  // implementation); without one they only say so.
  void setCellTracking(quorvel::CellTracking* tracking) { cellTracking = tracking; }
  // Reads the cell-track file (settings().cellTrackPath) into trackTable and
  // analyses it.
  void readCellTracks();
  // Labels, measures and classifies the tracks of trackTable against
  // binaryVolume and the surface tesselation; writes the results.
  void analyzeCellTracks(int maxTrackNo, int numOfTimesteps, int numOfTracks);

  // --- time course ---
  // Deletes the time-course objects of an earlier run.
  void releaseTimeCourseObjects();

  // --- called by the main window's commands ---
  // "Load Microscopy Data": does nothing.
  void loadImageStub();
  void removeOverlap();
  // "Load single image": a placeholder of the surface builders.
  void loadSingleImageStub();

  // ===================== fields =====================

  // Construction values, set once by the constructor.
  QString dataDirectory;
  int sliceCount = 0;
  QString fileStem;
  int greenThreshold = 0;
  int blueThreshold = 0;
  double greenThresholdParameter = 0.0;
  double blueThresholdParameter = 0.0;
  int minComponentSize = 0;

  // Paths.
  QString parentDirectory;
  QString pathPrefix;
  QString outputPrefix;
  QString DATAPATH_manual;

  // Widgets.
  QLabel* imageLabel = nullptr;
  QLabel* ccImageLabel = nullptr;

  // Stack geometry, set by the loaders.
  int xsize = 0, ysize = 0;
  int xrange = 0, yrange = 0;
  int nslices = 0;
  int xmin = 0, ymin = 0;
  int xmax = 0, ymax = 0;
  int zmin = 0;

  // Volumes, x fastest. classMap holds nslices slices: its deeper z-lines were
  // never read.
  quorvel::Volume<VoxelRGB> voxelData;
  quorvel::Volume<short> classMap;
  quorvel::Volume<int> labelVolume;  // one labelling run's work volume, with a one-voxel border
  quorvel::Volume<int> greenLabels;
  quorvel::Volume<int> blueLabels;
  quorvel::PackedLabels packedBlueLabels;  // the blue labels of a batch run, packed

  // Thresholds with which the last slice was classified.
  int GREENTHRESHOLD = 0;
  int BLUETHRESHOLD = 0;

  // Labels.
  int labelCount = 0;
  int greenLabelCount = 0;
  int blueLabelCount = 0;
  std::vector<std::array<int, 3>> labelColours;
  std::vector<std::array<int, 3>> labelColours4D;

  // Per-component arrays, indexed by label; entry 0 is the background.
  std::vector<int> componentSizes;
  std::vector<int> blueComponentSizes;
  std::vector<std::array<int, 3>> greenCentroids;
  std::vector<std::array<int, 3>> blueCentroids;
  std::vector<unsigned char> greenInterfacing;
  std::vector<int> greenInterfaceArea;
  std::vector<unsigned char> blueInterfacing;
  std::vector<int> blueInterfaceArea;

  // Measures, counts of voxels.
  int NumberGreenComponents = 0;
  int NumberBlueComponents = 0;
  int GreenChannelSurface = 0;
  int BlueChannelSurface = 0;
  int GreenChannelVolume = 0;
  int BlueChannelVolume = 0;
  int TotalInterfaceArea = 0;
  int NumberOfInterfacingComponentsGREEN = 0;
  int NumberOfInterfacingComponentsBLUE = 0;
  int TotalVolumeOfInterfacingComponentsGREEN = 0;
  int TotalVolumeOfInterfacingComponentsBLUE = 0;
  int TotalSurfaceAreaGREENInterfacingComponents = 0;
  int TotalSurfaceAreaBLUEInterfacingComponents = 0;

  // Scales.
  int zReplicationFactor = 6;
  double voxelSizeX = 1.09;
  double voxelSizeY = 1.09;
  double voxelSizeZ = 3.0;
  int XSCALING = 0;
  int YSCALING = 0;

  // --- surface tesselation fields ---
  // Node graph of the voxel surface or of the brick test geometry.
  std::vector<SurfaceNode> surfaceNodes;
  int surfaceNodeCount = 0;
  quorvel::Volume<SurfaceNode*> brickNodeGrid;  // node of each marked brick cell
  quorvel::Volume<unsigned char> brickGrid;     // 1 for a marked brick cell
  quorvel::Volume<SurfaceNode*> nodeGrid;       // node of each surface voxel
  int brickSize = 0;
  double nodeSpacing = 0.0;
  // The one vertex array of all surfaces (surface 0's vertices first).
  std::vector<TesselationVertex> voronoiVertices;
  int voronoiVertexCount = 0;
  quorvel::Volume<unsigned char> binaryVolume;  // non-zero inside the segmented object
  quorvel::Volume<unsigned char> surfaceShell;  // non-zero on its surface voxels
  int SurfaceSize = 0;
  int numberofsurfaces = 0;
  std::vector<int> vertexCountPerSurface;
  std::vector<int> surftrisizepart;                           // triangle count of each surface
  std::vector<std::vector<TesselationTriangle>> surftrigrid;  // triangles of each surface
  int ZSCALING = 0;
  double ZSTACK_MIN = 0.0;
  double ZSTACK_MAX = 0.0;
  double surfacerealmaxz = 0.0;
  double surfacerealminz = 0.0;
  // Construction work fields.
  int refinementBaseCount = 0;
  int cubeExtentX = 0, cubeExtentY = 0, cubeExtentZ = 0;

  // --- cell-track fields ---
  // Row i holds track id i, record t its time step t (MaxTrackNo + 1 rows of
  // NumOfTimesteps records); record 0's trackId is -1 for an id not in the file.
  std::vector<std::vector<TrackLocation>> trackTable;
  int MaxTrackNo = 0;
  int NumOfTimesteps = 0;
  std::array<double, 3> centerOfGC{};  // mean model position of the vertices
  double Averagedist2nb = 0.0;
  double trackrealminz = 0.0;
  double trackrealmaxz = 0.0;
  quorvel::CellTracking* cellTracking = nullptr;  // not owned

  // --- time-course fields ---
  // Objects of the last tracker run, owned, in creation order (time step, then label).
  QList<TimeCourseObject*> timeCourseObjects;
  // Extents of the time-course picture, set by every tracker run; kept apart
  // from the loaded stack's xrange, yrange and nslices.
  int timeCourseXRange = 0;
  int timeCourseYRange = 0;
  int timeCourseSlices = 0;   // slices per time step, from the tracker's dialog
  int NumberOfTimesteps = 0;  // time steps N, from the tracker's dialog

  // --- two-dimensional analyses (single images and image series) ---
  // Segments one field of view: channel masks after the 3 x 3 test and gap
  // bridging, their component labels, sizes and green centroids.
  void segmentImageChannels2D(const QImage& image);
  // Slice z of voxelData: green above g, else blue above b, else black.
  void displayThresholdedSlice(int greenThresholdValue, int blueThresholdValue, int z);
  // Reads the "A_red" series into binaryVolume and surfaceShell, each slice
  // zReplicationFactor times; nslices becomes the replicated depth.
  void loadRedImageSeries();
  // The series' own slice count and the depth it was replicated to by the
  // last read: reading again while nslices still holds that depth starts
  // from the series' slices instead of replicating the replicas.
  int redSeriesSlices = 0;
  int redSeriesDepth = 0;

  int maskDepth = 3;  // planes of the masks and label volumes below
  int maskPlane = 1;  // the plane that holds the image
  quorvel::Volume<short> redMask, greenMask, blueMask;
  quorvel::Volume<int> redLabels;
  int redLabelCount = 0;
  std::vector<int> redComponentSizes2D, greenComponentSizes2D, blueComponentSizes2D;
  std::vector<std::array<double, 3>> greenCentroids2D;  // mean x, y, plane per green label
};
