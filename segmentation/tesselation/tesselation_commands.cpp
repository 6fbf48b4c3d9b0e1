// The surface tesselation commands of SurfaceTesselation: load, save,
// generate the cube test geometry, mark boundary triangles. The file format
// and the geometry live in tesselation_file and tesselation_generation.
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/tesselation/tesselation_generation.h"

using quorvel::endl;
using quorvel::logStream;

// Moves the surface between SurfaceTesselation's members, a file and the brick geometry. Saving
// copies the scalar members into a header and writes it with the arrays; opening reads into a
// separate model and replaces the members only after the whole read succeeded. Generation runs
// three steps in a fixed order, grid, node graph, initial vertices, each working on what the one
// before left in the members. A step that replaces an array also drops the pointers other members
// held into it.
TesselationHeader SurfaceTesselation::tesselationHeader() const {
  TesselationHeader h;
  h.ZSTACK_MIN = ZSTACK_MIN;
  h.ZSTACK_MAX = ZSTACK_MAX;
  h.xsize = xsize;
  h.ysize = ysize;
  h.xrange = xrange;
  h.yrange = yrange;
  h.nslices = nslices;
  h.zReplicationFactor = zReplicationFactor;
  h.XSCALING = XSCALING;
  h.YSCALING = YSCALING;
  h.ZSCALING = ZSCALING;
  return h;
}

// The argument is ignored; the name comes from the prompt. An empty name ends the command before
// any file is created.
void SurfaceTesselation::saveSurfaceTesselation(QString) {
  const QString name = quorvel::prompts().saveFileName(
      this, QStringLiteral("Save Surface Tesselation "), QDir::currentPath(), QString());
  if (name.isEmpty()) return;
  // Written to a temporary and renamed when complete, so a failed save never
  // leaves a cut file in place of a good one.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) {
    logStream() << "could not create surface tesselation file " << name.toLocal8Bit().constData()
                << ": " << file.errorString().toLocal8Bit().constData() << endl;
    return;
  }
  logStream() << "saving numberofsurfaces=" << numberofsurfaces << endl;
  QString error;
  if (!writeSurfaceTesselation(file, tesselationHeader(), numberofsurfaces, vertexCountPerSurface,
                               surftrisizepart, voronoiVertices, surftrigrid, &error)) {
    // Discards the temporary, so a file already stored under this name keeps its content.
    file.cancelWriting();
    logStream() << "surface tesselation file " << name.toLocal8Bit().constData()
                << " not saved: " << error.toLocal8Bit().constData() << endl;
    return;
  }
  // The rename happens here, and buffered data may reach the disk only now, so this can fail
  // although every write before it succeeded.
  if (!file.commit())
    logStream() << "could not finish surface tesselation file " << name.toLocal8Bit().constData()
                << ": " << file.errorString().toLocal8Bit().constData() << endl;
}

void SurfaceTesselation::openSurfaceTesselation(QString) {
  const QString name = quorvel::prompts().openFileName(
      this, QStringLiteral("Open Surface Tesselation "), QDir::currentPath(), QString());
  if (name.isEmpty()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    logStream() << "could not open surface tesselation file " << name.toLocal8Bit().constData()
                << ": " << file.errorString().toLocal8Bit().constData() << "; nothing loaded"
                << endl;
    return;
  }
  // Filled apart from the members, so a file that breaks off halfway leaves the current surface as
  // it was.
  TesselationModel model;
  const TesselationReadResult r = readSurfaceTesselation(file, model);
  // The count may have been read before a later part failed, so it is logged ahead of the check of
  // r.ok.
  if (r.surfaceCountRead) logStream() << "loading numberofsurfaces=" << r.numberofsurfaces << endl;
  if (!r.ok) {
    logStream() << "surface tesselation file " << name.toLocal8Bit().constData()
                << " not loaded: " << r.error.toLocal8Bit().constData() << "; nothing changed"
                << endl;
    return;
  }

  // Nothing below returns early, so scalars, arrays and counts change together.
  const TesselationHeader& h = model.header;
  ZSTACK_MIN = h.ZSTACK_MIN;
  ZSTACK_MAX = h.ZSTACK_MAX;
  xsize = h.xsize;
  ysize = h.ysize;
  xrange = h.xrange;
  yrange = h.yrange;
  nslices = h.nslices;
  zReplicationFactor = h.zReplicationFactor;
  XSCALING = h.XSCALING;
  YSCALING = h.YSCALING;
  ZSCALING = h.ZSCALING;
  // Moving the vectors keeps their buffers, so the links stay valid; the
  // arrays of the previous surface are released.
  numberofsurfaces = model.numberofsurfaces;
  vertexCountPerSurface = std::move(model.vertexCountPerSurface);
  surftrisizepart = std::move(model.surftrisizepart);
  voronoiVertices = std::move(model.voronoiVertices);
  // Kept apart from the vector's size: appendVertexOnNode treats the slots between this count and
  // the size as free room.
  voronoiVertexCount = model.voronoiVertexCount;
  surftrigrid = std::move(model.surftrigrid);
  surfacerealminz = model.surfacerealminz;
  surfacerealmaxz = model.surfacerealmaxz;
  logStream() << "second run:" << endl;
}

// The order matters: the node graph is built from brickGrid, and the vertices are chosen from
// surfaceNodes.
void SurfaceTesselation::generateSurfaceTesselation() {
  logStream() << "starting to generate/tesselate surface ..." << endl;
  buildBrickGrid();
  buildBrickNodeGraph();
  initVoronoiVertices();
}

void SurfaceTesselation::buildBrickGrid() {
  brickSize = kBrickSize;
  // The leading :: reaches the free function, which the member of the same name would otherwise
  // hide. The count is provisional; buildBrickNodeGraph sets it again from the node array.
  surfaceNodeCount = ::buildBrickGrid(brickGrid);
  logStream() << "Size of brick-embedded grid = " << surfaceNodeCount << endl;
}

void SurfaceTesselation::buildBrickNodeGraph() {
  nodeSpacing = kBrickNodeSpacing;
  ::buildBrickNodeGraph(brickGrid, surfaceNodes, brickNodeGrid);
  surfaceNodeCount = static_cast<int>(surfaceNodes.size());
  // The voxel node grid pointed into the node array just replaced.
  nodeGrid.clear();
}

void SurfaceTesselation::initVoronoiVertices() {
  // The triangles of the surfaces point at the vertices about to be
  // replaced; they go with them.
  numberofsurfaces = 0;
  // Swapping with an empty temporary releases the memory; clear() would keep the capacity.
  std::vector<int>().swap(vertexCountPerSurface);
  std::vector<int>().swap(surftrisizepart);
  std::vector<std::vector<TesselationTriangle>>().swap(surftrigrid);

  voronoiVertexCount = kInitialVertexCount;
  logStream() << "Initializing voronoi vertices, # = " << voronoiVertexCount << endl;
  // The requested number, set above for the log, gives way to the number the function returns.
  voronoiVertexCount = ::initVoronoiVertices(surfaceNodes, kInitialVertexCount,
                                             kInitialVertexCapacity, voronoiVertices);
}

void SurfaceTesselation::hideBoundaryTriangles() {
  // Only the first surface is handled. After initVoronoiVertices there is none, and indexing
  // element 0 of the emptied arrays would be undefined.
  if (numberofsurfaces < 1 || surftrigrid.empty() || surftrisizepart.empty()) return;
  ::hideBoundaryTriangles(surftrigrid[0], surftrisizepart[0], ZSTACK_MIN, ZSTACK_MAX);
}
