// The cell-track commands: read the cell-track file into a
// SurfaceTesselation's trackTable and analyse it against the segmented object and its
// surface tesselation. The work is done in cell_track_file and
// cell_track_analysis.
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

#include "platform/log.h"
#include "platform/settings.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/two_d/two_d_segmentation.h"
#include "tracking/cell_track_analysis.h"
#include "tracking/cell_track_file.h"
#include "tracking/tracking_commands.h"

using quorvel::endl;
using quorvel::logStream;

// Parses the file, refuses tables that are too large, builds the table and then runs the analysis
// on it. Each early return comes before st is written, so a refused file leaves the previous track
// table and its dimensions in place.
void quorvel::readCellTrackFile(SurfaceTesselation& st) {
  std::ostream& os = logStream();
  // The positions are normalised by these extents: without them every
  // position would be infinite.
  if (st.XSCALING == 0 || st.YSCALING == 0 || st.ZSCALING == 0) {
    os << "cell tracks not read: the position scalings are not set (XSCALING=" << st.XSCALING
       << " YSCALING=" << st.YSCALING << " ZSCALING=" << st.ZSCALING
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
    // The run goes on with empty text: the parse then has no records, and a table of one row and
    // one time step replaces the old one.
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
  // This counts distinct ids, not rows. Ids 0, 3 and 7 make three tracks, while the table gets
  // eight rows, 0 to 7.
  const int numOfTracks = parse.NumOfTracks;
  os << "NumOfTracks=" << numOfTracks << endl;
  os << "NumOfTimesteps=" << steps << endl;

  // The 64-bit steps widens the product, which would overflow an int for a large time step. With
  // id 9999 present, a largest step of 837 gives 8,380,000 locations and passes; 838 gives
  // 8,390,000 and exceeds the limit of 8,388,608.
  const int64_t locations = (parse.MaxTrackNo + 1) * steps;
  if (locations > kMaxTrackTableLocations) {
    os << "cell tracks not read: a table of " << parse.MaxTrackNo + 1 << " tracks by " << steps
       << " time steps exceeds " << kMaxTrackTableLocations << " locations" << endl;
    return;
  }
  // Up to 256 records the fixed minimum of 65,536 locations applies; from there on the record
  // count decides, so 1,000 records allow 256,000.
  const int64_t fillable = std::max(kMinTrackTableLocations,
                                    kTrackTableLocationsPerRecord * int64_t(parse.records.size()));
  if (locations > fillable) {
    os << "cell tracks not read: a table of " << parse.MaxTrackNo + 1 << " tracks by " << steps
       << " time steps is far more than the file's " << parse.records.size()
       << " records can fill (at most " << fillable << " locations)" << endl;
    return;
  }
  // The cast cannot lose anything: the table has at least one row, so the checks above also keep
  // steps within kMaxTrackTableLocations.
  const int numOfTimesteps = static_cast<int>(steps);

  TrackScaling scaling;
  scaling.voxelSizeX = st.voxelSizeX;
  scaling.voxelSizeY = st.voxelSizeY;
  scaling.xmin = st.xmin;
  scaling.ymin = st.ymin;
  scaling.XSCALING = st.XSCALING;
  scaling.YSCALING = st.YSCALING;
  scaling.ZSCALING = st.ZSCALING;
  scaling.zReplicationFactor = st.zReplicationFactor;
  TrackTableBuild built = buildTrackTable(parse, scaling);
  // Only the table is moved out; the z extremes in built stay readable for the lines written at
  // the end.
  st.trackTable = std::move(built.table);
  st.MaxTrackNo = parse.MaxTrackNo;
  st.NumOfTimesteps = numOfTimesteps;
  st.trackrealminz = built.trackrealminz;
  st.trackrealmaxz = built.trackrealmaxz;

  os << "file read, number of timesteps = " << st.NumOfTimesteps << endl;
  writeTrackTableListing(st.trackTable, os);
  os << "XSCALING=" << st.XSCALING << endl;
  os << "YSCALING=" << st.YSCALING << endl;
  os << "ZSCALING=" << st.ZSCALING << endl;

  // Must follow the assignments above, because the analysis takes the table from st and only its
  // dimensions as arguments. With trackingCommands() installed, this call leads to
  // analyzeCellTrackTable.
  st.analyzeCellTracks(st.MaxTrackNo, st.NumOfTimesteps, numOfTracks);

  os << "ZSTACK_MIN=" << st.ZSTACK_MIN << endl;
  os << "ZSTACK_MAX=" << st.ZSTACK_MAX << endl;
  os << "CellTrackZ_MIN=" << built.cellTrackZMin << endl;
  os << "CellTrackZ_MAX=" << built.cellTrackZMax << endl;
  os << "trackrealminz=" << st.trackrealminz << endl;
  os << "trackrealmaxz=" << st.trackrealmaxz << endl;
  os << "surfacerealminz=" << st.surfacerealminz << endl;
  os << "surfacerealmaxz=" << st.surfacerealmaxz << endl;
}

// Works on st.trackTable in place and stores the surface statistics in st. The dimensions passed
// in must be those of the table, as they are not compared with it here.
void quorvel::analyzeCellTrackTable(SurfaceTesselation& st, int maxTrackNo, int numOfTimesteps,
                                    int numOfTracks) {
  std::ostream& os = logStream();
  // The red series of the working directory is the one source of the
  // segmented object that the program knows; without it there is nothing
  // to label the locations against.
  if (st.binaryVolume.empty() && QFileInfo::exists(quorvel::redSeriesFileName(0))) {
    os << "no segmented volume (binaryVolume) loaded: reading the A_red series of the working "
          "directory"
       << endl;
    st.loadRedImageSeries();
  }
  // Tested again instead of in an else branch, so that it covers both a missing series and a load
  // that left the volume empty. The surface statistics in st then keep their old values.
  if (st.binaryVolume.empty()) {
    os << "no segmented volume (binaryVolume) loaded: cell tracks not analysed" << endl;
    return;
  }
  TrackTable& table = st.trackTable;
  os << "Starting analyze cell tracks ..." << endl;

  // The count is a field separate from the vector, so it is limited to what the vector holds: a
  // count of 500 with 300 vertices becomes 300, and a negative one 0.
  const int vertexCount =
      std::clamp(st.voronoiVertexCount, 0, static_cast<int>(st.voronoiVertices.size()));
  const SurfaceStatistics stats = surfaceStatistics(st.voronoiVertices.data(), vertexCount);
  st.centerOfGC = stats.centerOfGC;
  st.Averagedist2nb = stats.Averagedist2nb;
  os << "Center of GC is at " << st.centerOfGC[0] << " " << st.centerOfGC[1] << " "
     << st.centerOfGC[2] << endl;
  os << "Averagedist2nb=" << st.Averagedist2nb << endl;

  os << "Average Dwell Time = " << averageDwellTime(table, maxTrackNo, numOfTimesteps, numOfTracks)
     << " seconds" << endl;

  // Borrows the volume and the vertices by pointer; neither container may be resized or replaced
  // until labelTrackLocations has returned.
  TrackRegionInput in;
  in.binaryVolume = &st.binaryVolume;
  in.xrange = st.xrange;
  in.yrange = st.yrange;
  in.vertices = st.voronoiVertices.data();
  in.vertexCount = vertexCount;
  // Labelling comes first, because the results and the classification below are taken from the
  // same table.
  labelTrackLocations(table, maxTrackNo, numOfTimesteps, in, os);
  writeTrackResults(table, maxTrackNo, numOfTimesteps, os);
  const TrackClassification c = classifyTracks(table, maxTrackNo, numOfTimesteps, os);
  writeClassificationSummary(c, os);
}
