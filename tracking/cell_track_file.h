// The cell-track file of the outside tracking tool: records of six
// white-space separated tokens (a word, the track id, the time step, x, y, z
// in micrometres), and their conversion into the track table of
// SurfaceTesselation.
#pragma once

#include <QString>
#include <cstdint>
#include <ostream>
#include <vector>

#include "segmentation/cell_track_location.h"

// Ids of the data model: 0 .. kMaxCellTrackId; id 0 is counted, not stored.
constexpr int kMaxCellTrackId = 9999;
// Largest table (rows times time steps) a file may ask for; beyond it the
// file is refused rather than exhausting memory.
constexpr int64_t kMaxTrackTableLocations = int64_t(1) << 23;
// Below that, the table may hold at most this many locations per record
// read, or kMinTrackTableLocations when that is more: a few records far
// apart in id and time step cannot make a small file cost a large run.
constexpr int64_t kTrackTableLocationsPerRecord = 256;
constexpr int64_t kMinTrackTableLocations = int64_t(1) << 16;

struct CellTrackRecord {
  int id = 0;
  int step = 0;
  double x = 0, y = 0, z = 0;
};

struct CellTrackParse {
  std::vector<CellTrackRecord> records;  // the records of the data model, in file order
  // Records left out: id outside 0..kMaxCellTrackId, negative time step, a
  // token that is not a number, or an incomplete last record.
  int skipped = 0;
  int MaxTrackNo = 0;   // largest id (0 without records)
  int maxStep = 0;      // largest time step (0 without records)
  int NumOfTracks = 0;  // distinct ids, 0 included
};

// Splits the text at white space and groups the tokens into records; blank
// lines and trailing white space make no record.
CellTrackParse parseCellTracks(const QString& text);

// What the position conversion needs from SurfaceTesselation.
struct TrackScaling {
  double voxelSizeX = 1.0;
  double voxelSizeY = 1.0;
  int xmin = 0;
  int ymin = 0;
  int XSCALING = 0;
  int YSCALING = 0;
  int ZSCALING = 0;
  int zReplicationFactor = 0;
};

// Normalised position, voxel indices and micrometre position of one record
// (x and y raised to at least 1.0); trackId set to the record's id.
TrackLocation convertTrackRecord(const CellTrackRecord& record, const TrackScaling& scaling);

struct TrackTableBuild {
  std::vector<std::vector<TrackLocation>> table;  // MaxTrackNo + 1 rows of NumOfTimesteps
  double trackrealminz = 100000.0;                // over all records, id 0 included
  double trackrealmaxz = -1000000.0;
  double cellTrackZMin = 10000.0;  // normalised z of the stored locations
  double cellTrackZMax = -10000.0;
};

// Builds the table of a parse; the caller has checked its size.
TrackTableBuild buildTrackTable(const CellTrackParse& parse, const TrackScaling& scaling);

// The listing of the table: per row its id, record 0's trackId and every
// step's normalised position.
void writeTrackTableListing(const std::vector<std::vector<TrackLocation>>& table, std::ostream& os);
