// The surface tesselation file: a plain model of the tesselation and the
// reader and writer of its data-stream layout (big-endian, 32-bit ints, 64-bit
// doubles, one-byte bools, no magic number). They work on any QIODevice, so a
// memory buffer serves the tests as well as a file serves the program.
#pragma once

#include <QString>
#include <vector>

#include "segmentation/tesselation/tesselation_records.h"

class QIODevice;

// Fields 1 to 11 of the file: the stack geometry the surface belongs to.
struct TesselationHeader {
  double ZSTACK_MIN = 0.0;
  double ZSTACK_MAX = 0.0;
  int xsize = 0;
  int ysize = 0;
  int xrange = 0;
  int yrange = 0;
  int nslices = 0;
  int zReplicationFactor = 0;
  int XSCALING = 0;
  int YSCALING = 0;
  int ZSCALING = 0;
};

// A whole tesselation. All surfaces share one vertex array: surface s owns
// the vertexCountPerSurface[s] records after those of surfaces 0 .. s-1, so
// each surface's triangles point at its own vertices. The records link by
// pointers into these vectors, so the model moves but never copies.
struct TesselationModel {
  TesselationHeader header;
  int numberofsurfaces = 0;
  std::vector<int> vertexCountPerSurface;
  std::vector<int> surftrisizepart;
  std::vector<TesselationVertex> voronoiVertices;
  int voronoiVertexCount = 0;
  // Per surface, kTrianglesPerVertex slots per vertex of that surface.
  std::vector<std::vector<TesselationTriangle>> surftrigrid;
  // Smallest and largest micrometre z of the vertices read.
  double surfacerealminz = 100000.0;
  double surfacerealmaxz = -100000.0;

  TesselationModel() = default;
  TesselationModel(TesselationModel&&) = default;
  TesselationModel& operator=(TesselationModel&&) = default;
  TesselationModel(const TesselationModel&) = delete;
  TesselationModel& operator=(const TesselationModel&) = delete;
};

// Outcome of a read. On failure the model passed in is left as it was.
struct TesselationReadResult {
  bool ok = false;
  bool surfaceCountRead = false;  // the header and the surface count were present
  int numberofsurfaces = 0;
  QString error;  // why the file was refused, when not ok
};

// Reads a whole file into `model`. The file is parsed into a temporary and
// every count and stored index is checked before `model` is replaced; bytes
// after the last record refuse the file.
TesselationReadResult readSurfaceTesselation(QIODevice& in, TesselationModel& model);

// Writes the tesselation given by its parts (the fields of SurfaceTesselation
// or of a model). Links are written as indices within their surface. Returns
// false, with the reason in `error`, when the parts are inconsistent or the
// device did not take every byte.
bool writeSurfaceTesselation(QIODevice& out, const TesselationHeader& header, int numberofsurfaces,
                             const std::vector<int>& vertexCountPerSurface,
                             const std::vector<int>& surftrisizepart,
                             const std::vector<TesselationVertex>& voronoiVertices,
                             const std::vector<std::vector<TesselationTriangle>>& surftrigrid,
                             QString* error);
bool writeSurfaceTesselation(QIODevice& out, const TesselationModel& model, QString* error);
