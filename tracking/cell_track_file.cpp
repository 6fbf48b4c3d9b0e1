/*
 * Reads cell tracks from text and lays them out as a table with one row per track id and one
 * column per time step. parseCellTracks checks the numbers and finds the largest id and step;
 * buildTrackTable sizes the table from these and indexes it without further checks, using
 * convertTrackRecord to scale each position.
 */
#include "tracking/cell_track_file.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"

namespace {

// Truncation toward zero that saturates instead of overflowing.
int truncToInt(double v) {
  // Casting NaN or an out-of-range double to int is undefined, so these cases are settled before
  // the cast.
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

CellTrackParse parseCellTracks(const QString& text) {
  static const QRegularExpression kSpace(QStringLiteral("\\s+"));
  const QStringList tokens = text.split(kSpace, Qt::SkipEmptyParts);
  CellTrackParse p;
  std::vector<bool> seen(kMaxCellTrackId + 1, false);
  // Records are six tokens each regardless of line breaks, and the first of the six is not read. A
  // missing token therefore shifts every record after it. 13 tokens give 2 records, and the odd
  // one adds 1 to skipped.
  const int complete = tokens.size() / 6;
  for (int r = 0; r < complete; ++r) {
    const int t = 6 * r;
    bool okId = false, okStep = false, okX = false, okY = false, okZ = false;
    CellTrackRecord rec;
    rec.id = tokens[t + 1].toInt(&okId, 10);
    rec.step = tokens[t + 2].toInt(&okStep, 10);
    rec.x = tokens[t + 3].toDouble(&okX);
    rec.y = tokens[t + 4].toDouble(&okY);
    rec.z = tokens[t + 5].toDouble(&okZ);
    const bool finite = std::isfinite(rec.x) && std::isfinite(rec.y) && std::isfinite(rec.z);
    if (!(okId && okStep && okX && okY && okZ && finite) || rec.id < 0 ||
        rec.id > kMaxCellTrackId || rec.step < 0) {
      ++p.skipped;
      continue;
    }
    if (!seen[rec.id]) {
      seen[rec.id] = true;
      ++p.NumOfTracks;
    }
    p.MaxTrackNo = std::max(p.MaxTrackNo, rec.id);
    p.maxStep = std::max(p.maxStep, rec.step);
    p.records.push_back(rec);
  }
  if (tokens.size() % 6 != 0) ++p.skipped;
  return p;
}

TrackLocation convertTrackRecord(const CellTrackRecord& r, const TrackScaling& s) {
  const double x = std::max(r.x, 1.0);
  const double y = std::max(r.y, 1.0);
  const double z = r.z;
  const double vx = x / s.voxelSizeX - s.xmin;
  const double vy = y / s.voxelSizeY - s.ymin;
  // For z = 3 and a replication factor of 2 this is 6 + 5 = 11.
  const double vz = 2 * z + 2.5 * s.zReplicationFactor;
  TrackLocation t;
  t.trackId = r.id;
  t.x = vx / s.XSCALING;
  t.y = vy / s.YSCALING;
  t.z = vz / s.ZSCALING;
  t.realX = x;
  t.realY = y;
  t.realZ = z;
  // Adding 0.5 before truncating rounds non-negative values to the nearest voxel: 7.4 gives 7, 7.6
  // gives 8.
  t.ix = truncToInt(vx + 0.5);
  t.iy = truncToInt(vy + 0.5);
  t.iz = truncToInt(vz + 0.5);
  return t;
}

TrackTableBuild buildTrackTable(const CellTrackParse& parse, const TrackScaling& scaling) {
  TrackTableBuild b;
  const size_t rows = size_t(parse.MaxTrackNo) + 1;
  const size_t steps = size_t(parse.maxStep) + 1;
  b.table.assign(rows, std::vector<TrackLocation>(steps));
  for (const CellTrackRecord& r : parse.records) {
    // Taken before id 0 is passed over, so this range also covers records that never reach the
    // table.
    b.trackrealminz = std::min(b.trackrealminz, r.z);
    b.trackrealmaxz = std::max(b.trackrealmaxz, r.z);
    if (r.id == 0) continue;
    std::vector<TrackLocation>& row = b.table[r.id];
    TrackLocation& t = row[r.step];
    // A repeated id and step overwrites the earlier record.
    t = convertTrackRecord(r, scaling);
    // Record 0 marks the row as a track, even when the first location comes at a later step.
    row[0].trackId = r.id;
    b.cellTrackZMin = std::min(b.cellTrackZMin, t.z);
    b.cellTrackZMax = std::max(b.cellTrackZMax, t.z);
  }
  return b;
}

void writeTrackTableListing(const std::vector<std::vector<TrackLocation>>& table,
                            std::ostream& os) {
  for (size_t i = 0; i < table.size(); ++i) {
    os << i << " : label=" << table[i][0].trackId << " ->";
    for (const TrackLocation& t : table[i]) os << t.x << "|" << t.y << "|" << t.z << ";;   ";
    os << quorvel::endl;
  }
}
