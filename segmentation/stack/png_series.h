// Saves a series of images as PNG files with a few encodings running at once.
// The bytes of every file are those of a plain QImage::save; only the wall
// time changes. A file that could not be written is named by one line, in the
// order of the series.
#pragma once

#include <QImage>
#include <QString>
#include <deque>
#include <functional>
#include <future>
#include <ostream>

namespace quorvel {

// Paints and saves images 0 .. count - 1 as PNG on all cores: paint(i, image)
// fills an image for file path(i). Only one image per core exists at a time.
// Each file that could not be written is named by one line, in series order,
// once all are done; true when every file was written.
bool savePngSeries(int count, const std::function<void(int, QImage&)>& paint,
                   const std::function<QString(int)>& path, std::ostream& log);

// The same one image at a time, for callers that make their images in turn.

class PngSeriesWriter {
 public:
  // maxInFlight 0 picks a small number from the machine's cores.
  explicit PngSeriesWriter(std::ostream& log, int maxInFlight = 0);
  ~PngSeriesWriter();  // waits for the encodings still running
  PngSeriesWriter(const PngSeriesWriter&) = delete;
  PngSeriesWriter& operator=(const PngSeriesWriter&) = delete;

  // Queues the image (the writer keeps its own reference) for `path`; waits
  // for the oldest encoding first when maxInFlight are running.
  void save(const QImage& image, const QString& path);
  // Waits for every queued file; true when all of them were written.
  bool finish();

 private:
  struct Pending {
    QString path;
    std::future<bool> done;
  };
  void collectOldest();

  std::ostream& log_;
  size_t maxInFlight_;
  std::deque<Pending> pending_;
  bool ok_ = true;
};

}  // namespace quorvel
