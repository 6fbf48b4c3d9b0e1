// The time-course tracker's computation, apart from any widget: naming of the
// step directories, reading of a step's "labelinfo_green.dat", turning labels
// into TimeCourseObject records, matching consecutive steps, and the chain
// walk with its summary. Every function writes its progress lines to the
// stream it is given.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <ostream>
#include <vector>

#include "segmentation/time_course_object.h"

namespace quorvel::time_course {

// The x and y extent every run gives the time-course picture.
inline constexpr int kTimeCourseExtent = 218;

// One record of "labelinfo_green.dat".
struct LabelInfo {
  bool interfacing = false;
  qint32 interfaceArea = 0;
  qint32 centerX = 0;
  qint32 centerY = 0;
  qint32 centerZ = 0;
  qint32 volume = 0;
};

// Bytes of the count and of one record in "labelinfo_green.dat".
inline constexpr qint64 kLabelInfoHeaderBytes = 4;
inline constexpr qint64 kLabelInfoRecordBytes = 21;

// How the step directories are named, derived from the base directory B and
// the first step's directory T0.
struct StepNaming {
  QString subDirectory;  // S: the part of T0 after B, normally "/" and the step's name
  int cutoff = 0;        // c: index in S of the last non-numeric character from index 1 on
  QString prefix;        // P: the first c + 1 characters of S
};

// Derives the naming, or nothing when T0 does not lie inside B. Both paths
// are cleaned first (no trailing or doubled "/"). When every character of S
// from index 1 on is numeric, the cut-off is 0 and P is S's first character,
// so an all-digit step name below B still maps back onto itself.
std::optional<StepNaming> deriveStepNaming(const QString& baseDirectory,
                                           const QString& initialDirectory);

// The step number as the directories carry it: "000" to "099", then plain decimal.
QString formatTimeStep(int t);

// B followed by P and the formatted step number.
QString stepDirectory(const QString& baseDirectory, const QString& prefix, int t);

// Result of reading one "labelinfo_green.dat".
struct InfoFile {
  enum Status {
    kOk,
    kCannotOpen,     // the file is missing or unreadable
    kNoCount,        // fewer than four bytes
    kBadCount,       // negative, or more records than the file's bytes hold
    kReadError,      // the records could not be read although the size fit
    kTrailingBytes,  // bytes after the last of the n records
  };
  Status status = kCannotOpen;
  qint32 count = 0;               // n as read (valid from kBadCount on)
  qint64 capacity = 0;            // records the file's size can hold: (size - 4) / 21
  qint64 trailingBytes = 0;       // bytes after record n - 1 (kTrailingBytes)
  std::vector<LabelInfo> labels;  // n records when kOk, otherwise empty
};

// Reads a label count and its records; checks the count against the file's
// size before allocating anything.
InfoFile readLabelInfoFile(const QString& path);

// Appends one TimeCourseObject per label 1 .. n - 1 with a positive volume,
// numbering them on from nextIndex (advanced), and writes their lines.
void appendStepObjects(const std::vector<LabelInfo>& labels, int timeStep, int& nextIndex,
                       QList<TimeCourseObject*>& objects, std::ostream& out);

// Links each object at list positions [previousStart, currentStart) to the
// nearest object at [currentStart, end) that lies strictly within its radius;
// the earlier candidate wins equal distances.
void matchTimeSteps(QList<TimeCourseObject*>& objects, int previousStart, int currentStart,
                    std::ostream& out);

// Totals of the chain walk.
struct ChainSummary {
  double summedDisplacement = 0.0;  // D: summed centre distances along the links walked
  qint64 summedTrackLength = 0;     // L: links walked
  qint64 interactionTimesteps = 0;  // I: interfacing objects walked in chains
  qint64 interactionEvents = 0;     // E: chains with at least one interfacing object
};

// Gives every object a track id, writes one line per chain and returns the
// totals. An object that two chains reach is walked and counted with each.
ChainSummary analyzeChains(QList<TimeCourseObject*>& objects, std::ostream& out);

// Writes the closing totals and averages (division by zero written as the
// stream writes it).
void writeChainSummary(const ChainSummary& summary, std::ostream& out);

// What the four dialogs asked for.
struct TrackingRequest {
  QString baseDirectory;
  QString initialDirectory;
  int numberOfTimesteps = 0;
  int slicesPerTimestep = 0;
};

// One complete run over answered dialogs. When the initial directory lies
// outside the base it writes why and returns false, leaving objects as they
// were; otherwise it releases the previous run's objects, reads N - 1 steps,
// links and walks them, and returns true.
bool trackTimeCourse(const TrackingRequest& request, QList<TimeCourseObject*>& objects,
                     std::ostream& out);

// Deletes the records and empties the list.
void releaseObjects(QList<TimeCourseObject*>& objects);

}  // namespace quorvel::time_course
