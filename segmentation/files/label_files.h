// segmentation/files: label volumes, label information, result images and tables, and the
// batch pipeline that writes them. Uses platform/, the other segmentation folders and the object.
//
// Files of one labelled stack: the per-slice label images, the label volume
// files (one big-endian int32 per voxel, z outermost, x innermost) and
// "labelinfo_green.dat" (the green label count, then 21 packed bytes per
// label). Free functions over plain data; every writer reports a file it could
// not create or fully write with one line naming it and returns false.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <future>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/volume.h"
#include "segmentation/components/packed_labels.h"

namespace quorvel {

// The one line that names an output file that could not be created or written.
void reportUnwritable(const QString& path, std::ostream& log);

// Creates or truncates a file and leaves it empty.
bool writeEmptyFile(const QString& path, std::ostream& log);

// Writes every value of the volume, a slice at a time, as big-endian int32:
// voxel (x, y, z) at byte 4 * (x + nx * (y + ny * z)).
bool writeLabelVolume(const QString& path, const Volume<int>& labels, std::ostream& log);
bool writeLabelVolume(const QString& path, const LabelSlices& labels, std::ostream& log);

// The green and the blue label volume file, each streamed to disk by a thread
// of its own from construction on, while other files are made. Their lines
// are held back until finish, so the output keeps its order.
class LabelVolumeWrites {
 public:
  LabelVolumeWrites(const QString& greenPath, const LabelSlices& green, const QString& bluePath,
                    const LabelSlices& blue);
  ~LabelVolumeWrites();  // waits for both
  LabelVolumeWrites(const LabelVolumeWrites&) = delete;
  LabelVolumeWrites& operator=(const LabelVolumeWrites&) = delete;

  // Waits for both, then writes their lines (green first) to log; true when
  // both files were written. Later calls return false and write nothing.
  bool finish(std::ostream& log);

 private:
  std::future<std::pair<bool, std::string>> green_, blue_;
};

// Fills `image` (nx by ny, 32-bit RGB) with slice z of the labels: the colour
// of label L when L >= 1 and the table has an entry for it, black otherwise.
void paintLabelSlice(const Volume<int>& labels, int z,
                     const std::vector<std::array<int, 3>>& colours, QImage& image);

// The green channel's per-label arrays, indexed by label, entry 0 the
// background. Record 0's centre holds the background's index sums, the
// others the components' truncated means.
struct GreenLabelArrays {
  int count = 0;  // greenLabelCount
  const std::vector<int>* sizes = nullptr;
  const std::vector<std::array<int, 3>>* centroids = nullptr;
  const std::vector<unsigned char>* interfacing = nullptr;
  const std::vector<int>* interfaceArea = nullptr;
};

// Bytes of "labelinfo_green.dat" for these arrays: 4 + 21 * count. Empty when
// the count is negative or an array holds fewer than `count` entries.
QByteArray labelInfoBytes(const GreenLabelArrays& arrays);

// Writes "labelinfo_green.dat"; false, with a line, when the arrays do not
// cover `count` labels or the file could not be written.
bool writeLabelInfoFile(const QString& path, const GreenLabelArrays& arrays, std::ostream& log);

// Writes `bytes` to a new or truncated file in one piece.
bool writeWholeFile(const QString& path, const QByteArray& bytes, std::ostream& log);

}  // namespace quorvel
