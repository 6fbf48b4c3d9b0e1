/*
 * Writes series of images as PNG files in parallel. savePngSeries paints and encodes by index
 * inside parallelFor, slips the caller's other jobs between the images, and reports failures only
 * after the parallel part. PngSeriesWriter takes finished images one at a time, runs a bounded
 * number of asynchronous saves and collects their results from the front of a queue, so failures
 * are logged in the order of submission. Its log must outlive it, because the destructor still
 * drains the queue.
 */
#include "segmentation/png_series.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/parallel_for.h"
#include "segmentation/label_files.h"

namespace quorvel {

bool savePngSeries(int count, const std::function<void(int, QImage&)>& paint,
                   const std::function<QString(int)>& path, std::ostream& log, int alongsideCount,
                   const std::function<void(int)>& alongside) {
  count = std::max(0, count);
  alongsideCount = alongside ? std::max(0, alongsideCount) : 0;
  // One byte per image lets workers set their flags at the same time; the packed bits of a
  // vector<bool> would share memory between threads.
  std::vector<unsigned char> written(static_cast<size_t>(count), 0);
  // Piece t is image t * count / total's turn or another piece, spread evenly.
  const int total = count + alongsideCount;
  std::vector<int> pieces;  // >= 0 an image, < 0 -1 - the other piece
  pieces.reserve(static_cast<size_t>(total));
  for (int t = 0, images = 0, others = 0; t < total; ++t) {
    // An image is due while images / count has not passed t / total. With 4 images and 2 others
    // the pieces become 0, -1, 1, 2, -2, 3.
    const bool image = others == alongsideCount ||
                       (images < count && int64_t(images) * total <= int64_t(t) * count);
    pieces.push_back(image ? images++ : -1 - others++);
  }
  parallelFor(total, [&](int t) {
    const int piece = pieces[t];
    if (piece < 0) {
      alongside(-1 - piece);
      return;
    }
    QImage image;
    paint(piece, image);
    written[piece] = image.save(path(piece), "PNG");
  });
  bool ok = true;
  for (int i = 0; i < count; ++i)
    if (!written[i]) {
      reportUnwritable(path(i), log);
      ok = false;
    }
  return ok;
}

PngSeriesWriter::PngSeriesWriter(std::ostream& log, int maxInFlight) : log_(log) {
  if (maxInFlight <= 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    maxInFlight = static_cast<int>(std::clamp(cores, 1u, 8u));
  }
  maxInFlight_ = static_cast<size_t>(maxInFlight);
}

PngSeriesWriter::~PngSeriesWriter() { finish(); }

void PngSeriesWriter::save(const QImage& image, const QString& path) {
  while (pending_.size() >= maxInFlight_) collectOldest();
  pending_.push_back(
      {path, std::async(std::launch::async, [image, path] { return image.save(path, "PNG"); })});
}

void PngSeriesWriter::collectOldest() {
  Pending p = std::move(pending_.front());
  pending_.pop_front();
  if (!p.done.get()) {
    reportUnwritable(p.path, log_);
    ok_ = false;
  }
}

bool PngSeriesWriter::finish() {
  while (!pending_.empty()) collectOldest();
  return ok_;
}

}  // namespace quorvel
