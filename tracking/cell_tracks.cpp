// The cell-track commands of SurfaceTesselation: read the cell-track file
// into trackTable and analyse it against the segmented object and its
// surface tesselation. The work is done in cell_track_file and
// cell_track_analysis.
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

#include "platform/log.h"
#include "platform/settings.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/two_d_segmentation.h"
#include "tracking/cell_track_analysis.h"
#include "tracking/cell_track_file.h"

using quorvel::endl;
using quorvel::logStream;

void SurfaceTesselation::readCellTracks() {
  std::ostream& os = logStream();
  // The positions are normalised by these extents: without them every
  // position would be infinite.
  if (XSCALING == 0 || YSCALING == 0 || ZSCALING == 0) {
    os << "cell tracks not read: the position scalings are not set (XSCALING=" << XSCALING
       << " YSCALING=" << YSCALING << " ZSCALING=" << ZSCALING
       << "); load a stack and a surface tesselation first" << endl;
    return;
  }

  QFile file(quorvel::settings().cellTrackPath);
  QString text;
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    os << "file opened!" << endl;
    QTextStream in(&file);
    text = in.readAll();
  } else {
    os << "could not open file." << endl;
  }

  const CellTrackParse parse = parseCellTracks(text);
  if (parse.skipped > 0)
    os << "cell-track file: skipped " << parse.skipped << " records (track id outside 0.."
       << kMaxCellTrackId << ", negative time step, unreadable number or incomplete record)"
       << endl;
  os << "MaxTrackNo = " << parse.MaxTrackNo << endl;
  os << "MaxTime    = " << parse.maxStep << endl;
  // 64 bits: the largest time step of a file may be the largest int.
  const int64_t steps = int64_t(parse.maxStep) + 1;
  const int numOfTracks = parse.NumOfTracks;
  os << "NumOfTracks=" << numOfTracks << endl;
  os << "NumOfTimesteps=" << steps << endl;

  const int64_t locations = (parse.MaxTrackNo + 1) * steps;
  if (locations > kMaxTrackTableLocations) {
    os << "cell tracks not read: a table of " << parse.MaxTrackNo + 1 << " tracks by " << steps
       << " time steps exceeds " << kMaxTrackTableLocations << " locations" << endl;
    return;
  }
  const int64_t fillable = std::max(kMinTrackTableLocations,
                                    kTrackTableLocationsPerRecord * int64_t(parse.records.size()));
  if (locations > fillable) {
    os << "cell tracks not read: a table of " << parse.MaxTrackNo + 1 << " tracks by " << steps
       << " time steps is far more than the file's " << parse.records.size()
       << " records can fill (at most " << fillable << " locations)" << endl;
    return;
  }
  const int numOfTimesteps = static_cast<int>(steps);

  TrackScaling scaling;
  scaling.voxelSizeX = voxelSizeX;
  scaling.voxelSizeY = voxelSizeY;
  scaling.xmin = xmin;
  scaling.ymin = ymin;
  scaling.XSCALING = XSCALING;
  scaling.YSCALING = YSCALING;
  scaling.ZSCALING = ZSCALING;
  scaling.zReplicationFactor = zReplicationFactor;
  TrackTableBuild built = buildTrackTable(parse, scaling);
  trackTable = std::move(built.table);
  MaxTrackNo = parse.MaxTrackNo;
  NumOfTimesteps = numOfTimesteps;
  trackrealminz = built.trackrealminz;
  trackrealmaxz = built.trackrealmaxz;

  os << "file read, number of timesteps = " << NumOfTimesteps << endl;
  writeTrackTableListing(trackTable, os);
  os << "XSCALING=" << XSCALING << endl;
  os << "YSCALING=" << YSCALING << endl;
  os << "ZSCALING=" << ZSCALING << endl;

  analyzeCellTracks(MaxTrackNo, NumOfTimesteps, numOfTracks);

  os << "ZSTACK_MIN=" << ZSTACK_MIN << endl;
  os << "ZSTACK_MAX=" << ZSTACK_MAX << endl;
  os << "CellTrackZ_MIN=" << built.cellTrackZMin << endl;
  os << "CellTrackZ_MAX=" << built.cellTrackZMax << endl;
  os << "trackrealminz=" << trackrealminz << endl;
  os << "trackrealmaxz=" << trackrealmaxz << endl;
  os << "surfacerealminz=" << surfacerealminz << endl;
  os << "surfacerealmaxz=" << surfacerealmaxz << endl;
}

void SurfaceTesselation::analyzeCellTracks(int maxTrackNo, int numOfTimesteps, int numOfTracks) {
  std::ostream& os = logStream();
  // The red series of the working directory is the one source of the
  // segmented object that the program knows; without it there is nothing
  // to label the locations against.
  if (binaryVolume.empty() && QFileInfo::exists(quorvel::redSeriesFileName(0))) {
    os << "no segmented volume (binaryVolume) loaded: reading the A_red series of the working "
          "directory"
       << endl;
    loadRedImageSeries();
  }
  if (binaryVolume.empty()) {
    os << "no segmented volume (binaryVolume) loaded: cell tracks not analysed" << endl;
    return;
  }
  TrackTable& table = trackTable;
  os << "Starting analyze cell tracks ..." << endl;

  const int vertexCount =
      std::clamp(voronoiVertexCount, 0, static_cast<int>(voronoiVertices.size()));
  const SurfaceStatistics stats = surfaceStatistics(voronoiVertices.data(), vertexCount);
  centerOfGC = stats.centerOfGC;
  Averagedist2nb = stats.Averagedist2nb;
  os << "Center of GC is at " << centerOfGC[0] << " " << centerOfGC[1] << " " << centerOfGC[2]
     << endl;
  os << "Averagedist2nb=" << Averagedist2nb << endl;

  os << "Average Dwell Time = " << averageDwellTime(table, maxTrackNo, numOfTimesteps, numOfTracks)
     << " seconds" << endl;

  TrackRegionInput in;
  in.binaryVolume = &binaryVolume;
  in.xrange = xrange;
  in.yrange = yrange;
  in.vertices = voronoiVertices.data();
  in.vertexCount = vertexCount;
  labelTrackLocations(table, maxTrackNo, numOfTimesteps, in, os);
  writeTrackResults(table, maxTrackNo, numOfTimesteps, os);
  const TrackClassification c = classifyTracks(table, maxTrackNo, numOfTimesteps, os);
  writeClassificationSummary(c, os);
}
