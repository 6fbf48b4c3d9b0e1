/*
 * Saves PNG series in parallel, either by painting each index inside parallelFor or by queueing
 * ready images as asynchronous tasks. Both ways keep the result of each save and log failures from
 * one thread in series order, whatever order the encodings end in.
 */
#include "segmentation/stack/png_series.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/parallel_for.h"
#include "segmentation/files/label_files.h"

namespace quorvel {

bool savePngSeries(int count, const std::function<void(int, QImage&)>& paint,
                   const std::function<QString(int)>& path, std::ostream& log) {
  std::vector<unsigned char> written(static_cast<size_t>(std::max(0, count)), 0);
  // paint and path are called from the workers, so both must tolerate concurrent calls for
  // different indices.
  parallelFor(count, [&](int i) {
    QImage image;
    paint(i, image);
    written[i] = image.save(path(i), "PNG");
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
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // task.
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
