// segmentation/interactive: the segmentation of a stack chosen from the main window, the
// manual results table and the threshold window ControlWin. Uses platform/ and segmentation/.
//
// Path arithmetic and the results table of the interactive segmentation:
// a stack chosen by one of its slice files, and the results of a manually
// loaded data set saved beside it. Free functions over plain strings.
#pragma once

#include <QString>
#include <ostream>

#include "segmentation/files/result_files.h"

namespace quorvel {

// A chosen slice file split into the stack's directory (up to and including
// the last "/") and the file-name stem before the digits nearest the end of
// the file name. ok is false when the path has no "/" or its file name no digit.
struct SliceFileSplit {
  bool ok = false;
  QString directory;
  QString stem;
};
SliceFileSplit splitSliceFile(const QString& path);

// The data set of a manually loaded slice file: A is the last "/" before the
// final character, B the "/" before A; dataPath is "/" followed by the
// characters 1 .. A, subject the characters between B and A. While scanning
// from the second-to-last character backwards, each examined character goes
// to `log` as a line, the first "/" is followed by the lines "/" and A, the
// second by the line B. ok is false when A or B is missing.
struct ManualDatasetPath {
  bool ok = false;
  int A = -1;
  int B = -1;
  QString dataPath;
  QString subject;
};
ManualDatasetPath scanManualDatasetPath(const QString& path, std::ostream& log);

// The three lines of the manual results table, each ended by "\n".
QString manualResultsTableText(const QString& subject, int greenThreshold, int blueThreshold,
                               const DatasetMeasures& m);

}  // namespace quorvel
