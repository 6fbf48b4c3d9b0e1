// Label volume and label-information files.
#include "segmentation/files/label_files.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>
#include <future>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/log.h"
#include "segmentation/stack/png_series.h"
#include "segmentation/surface_tesselation.h"

namespace quorvel {

namespace {

// Opens for writing (create or truncate); reports and returns false when it cannot.
bool openForWriting(QFile& file, std::ostream& log) {
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
  reportUnwritable(file.fileName(), log);
  return false;
}

// Flushes and closes; a short write or a failed flush is reported.
bool finishFile(QFile& file, bool allWritten, std::ostream& log) {
  // close() ignores errors of its own flush, so the flush comes first and its result is kept.
  // Buffered bytes may fail to reach the disk only here, after each write() has reported success.
  const bool flushed = file.flush();
  file.close();
  if (allWritten && flushed && file.error() == QFileDevice::NoError) return true;
  reportUnwritable(file.fileName(), log);
  return false;
}

}  // namespace

void reportUnwritable(const QString& path, std::ostream& log) {
  log << "Error! Could not write " << path.toLocal8Bit().constData() << endl;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, std::ostream& log) {
  QFile file(path);
  if (!openForWriting(file, log)) return false;
  // write() returns the bytes taken, or -1 on an error. An empty array gives 0 == 0, which is how
  // writeEmptyFile succeeds.
  const bool all = file.write(bytes) == bytes.size();
  return finishFile(file, all, log);
}

bool writeEmptyFile(const QString& path, std::ostream& log) {
  return writeWholeFile(path, QByteArray(), log);
}

bool writeLabelVolume(const QString& path, const Volume<int>& labels, std::ostream& log) {
  return writeLabelVolume(path, LabelSlices(labels), log);
}

bool writeLabelVolume(const QString& path, const LabelSlices& labels, std::ostream& log) {
  QFile file(path);
  if (!openForWriting(file, log)) return false;
  const size_t perSlice = static_cast<size_t>(labels.nx()) * labels.ny();
  std::vector<qint32> buffer(perSlice);
  std::vector<int> scratch;
  const qint64 sliceBytes = static_cast<qint64>(perSlice * sizeof(qint32));
  bool all = true;
  for (int z = 0; z < labels.nz() && all; ++z) {
    // For packed labels src points into scratch, which the next slice overwrites, so a slice is
    // converted and written before the next one is fetched.
    const int* src = labels.slice(z, scratch);
    for (size_t i = 0; i < perSlice; ++i) buffer[i] = qToBigEndian<qint32>(src[i]);
    all = file.write(reinterpret_cast<const char*>(buffer.data()), sliceBytes) == sliceBytes;
  }
  return finishFile(file, all, log);
}

namespace {
std::future<std::pair<bool, std::string>> streamVolume(const QString& path,
                                                       const LabelSlices& labels) {
  // The capture copies LabelSlices, which holds just a pointer to the volume: the volume must stay
  // alive and unchanged until the task ends. The task writes to its own string stream, so the two
  // threads never share the log.
  return std::async(std::launch::async, [path, labels] {
    std::ostringstream lines;
    const bool written = writeLabelVolume(path, labels, lines);
    return std::make_pair(written, lines.str());
  });
}
}  // namespace

LabelVolumeWrites::LabelVolumeWrites(const QString& greenPath, const LabelSlices& green,
                                     const QString& bluePath, const LabelSlices& blue)
    : green_(streamVolume(greenPath, green)), blue_(streamVolume(bluePath, blue)) {}

LabelVolumeWrites::~LabelVolumeWrites() {
  // The threads read the caller's volumes, so leaving early must not let those go while a thread
  // is running. After finish the futures are no longer valid and there is nothing to wait for;
  // without finish the held-back lines are dropped.
  for (auto* f : {&green_, &blue_})
    if (f->valid()) f->wait();
}

bool LabelVolumeWrites::finish(std::ostream& log) {
  // get() below uses the futures up, so a second call ends here instead of calling get() on an
  // invalid future.
  if (!green_.valid() || !blue_.valid()) return false;
  bool ok = true;
  for (auto* f : {&green_, &blue_}) {
    // get() blocks until that file is done. Green is collected first even if blue ends earlier,
    // and blue is still collected when green failed.
    const auto [written, lines] = f->get();
    log << lines << std::flush;
    ok = written && ok;
  }
  return ok;
}

void paintLabelSlice(const Volume<int>& labels, int z,
                     const std::vector<std::array<int, 3>>& colours, QImage& image) {
  const int nx = labels.nx();
  const int ny = labels.ny();
  // The caller may pass the same image again; it is reallocated only when its size or format
  // differs, since each pixel is overwritten below.
  if (image.width() != nx || image.height() != ny || image.format() != QImage::Format_RGB32)
    image = QImage(nx, ny, QImage::Format_RGB32);
  const QRgb black = qRgb(0, 0, 0);
  const size_t known = colours.size();
  for (int y = 0; y < ny; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int* row = &labels.at(0, y, z);
    for (int x = 0; x < nx; ++x) {
      const int label = row[x];
      // The lower bound is tested first, so a negative label never reaches the unsigned cast. With
      // a table of 3 entries, labels 1 and 2 get a colour; entry 0 is never used.
      if (label >= 1 && static_cast<size_t>(label) < known) {
        const std::array<int, 3>& c = colours[label];
        line[x] = qRgb(c[0], c[1], c[2]);
      } else {
        line[x] = black;
      }
    }
  }
}

QByteArray labelInfoBytes(const GreenLabelArrays& a) {
  const int n = a.count;
  // A null pointer counts as not covering. The test for a negative n comes before the first call,
  // so the cast sees no negative count.
  auto covers = [n](const auto* v) { return v && v->size() >= static_cast<size_t>(n); };
  if (n < 0 || !covers(a.sizes) || !covers(a.centroids) || !covers(a.interfacing) ||
      !covers(a.interfaceArea))
    return QByteArray();
  QByteArray bytes;
  // A record is one byte for the flag and five 4-byte integers, 21 bytes; two labels give 4 + 42 =
  // 46.
  bytes.reserve(4 + 21 * n);
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << qint32(n);
  for (int i = 0; i < n; ++i) {
    const std::array<int, 3>& c = (*a.centroids)[i];
    // QDataStream writes big-endian by default, matching the label volumes, and a bool as one
    // byte. The field order here is the file format: flag, interface area, the three centre
    // coordinates, size.
    out << bool((*a.interfacing)[i] != 0) << qint32((*a.interfaceArea)[i]) << qint32(c[0])
        << qint32(c[1]) << qint32(c[2]) << qint32((*a.sizes)[i]);
  }
  return bytes;
}

bool writeLabelInfoFile(const QString& path, const GreenLabelArrays& arrays, std::ostream& log) {
  const QByteArray bytes = labelInfoBytes(arrays);
  // A count of 0 still yields the 4 bytes of the count, so empty bytes can only mean refused
  // arrays. The file has not been opened yet, and an existing one keeps its content.
  if (bytes.isEmpty()) {  // arrays that do not cover the labels: no partial file
    reportUnwritable(path, log);
    return false;
  }
  return writeWholeFile(path, bytes, log);
}

}  // namespace quorvel

using quorvel::endl;
using quorvel::logStream;

quorvel::LabelSlices SurfaceTesselation::blueLabelSlices() const {
  // The full labels win whenever they are present. The result points into this object, so it must
  // not be used after the labels are cleared or repacked.
  if (blueLabels.empty() && !packedBlueLabels.empty())
    return quorvel::LabelSlices(packedBlueLabels);
  return quorvel::LabelSlices(blueLabels);
}

bool SurfaceTesselation::hasLabelledStack() const {
  auto fits = [this](const auto& v) {
    // The test for nx > 0 is needed because releaseBatchVolumes zeroes the geometry too: with all
    // extents 0 the comparisons alone would accept an object that holds no stack.
    return v.nx() > 0 && v.nx() == xrange && v.ny() == yrange && v.nz() == nslices;
  };
  return fits(classMap) && fits(greenLabels) && fits(blueLabelSlices());
}

// Returns true when the caller must stop. With an empty directory, the paths built as directory +
// "/" + name would point at the file system's root.
bool SurfaceTesselation::refuseWithoutDataDirectory() const {
  if (!dataDirectory.isEmpty()) return false;
  logStream() << "No data-set directory given: nothing is written." << endl;
  return true;
}

std::unique_ptr<quorvel::LabelVolumeWrites> SurfaceTesselation::startLabelVolumes() const {
  const QString base = dataDirectory + "/";
  // Both threads start inside this constructor call and read the label volumes, so those must not
  // change until finish has returned or the object is destroyed.
  return std::make_unique<quorvel::LabelVolumeWrites>(
      base + "CClabels_green.dat", quorvel::LabelSlices(greenLabels), base + "CClabels_blue.dat",
      blueLabelSlices());
}

bool SurfaceTesselation::writeLabelFiles(bool variant4D, quorvel::LabelVolumeWrites* volumes) {
  std::ostream& log = logStream();
  log << "Saving green channel connected component data ... " << endl;
  if (refuseWithoutDataDirectory()) return false;
  if (!hasLabelledStack()) {
    log << "No labelled stack loaded: no label files written." << endl;
    return false;
  }
  const QString base = dataDirectory + "/";
  const QString stem = variant4D ? QStringLiteral("CC4green") : QStringLiteral("CCgreen");
  const std::vector<std::array<int, 3>>& colours = variant4D ? labelColours4D : labelColours;
  bool ok = true;

  // The label volumes go to disk while the images encode, unless the caller
  // started them earlier.
  std::unique_ptr<quorvel::LabelVolumeWrites> own;
  // Writes started here belong to own, which lives until this method returns; those passed in stay
  // the caller's, and this method only collects their result.
  if (!volumes) {
    own = startLabelVolumes();
    volumes = own.get();
  }

  // Adding 100 keeps the numbers at three digits up to slice 899, so names sort in slice order:
  // slice 7 becomes CCgreen107.png.
  auto imagePath = [&](int z) { return base + stem + QString::number(100 + z) + ".png"; };
  for (int z = 0; z < nslices; ++z)
    log << "out = " << imagePath(z).toLocal8Bit().constData() << endl;
  ok = quorvel::savePngSeries(
           nslices,
           [&](int z, QImage& image) { quorvel::paintLabelSlice(greenLabels, z, colours, image); },
           imagePath, log) &&
       ok;

  // The volume pipeline has no red labels: the red file is left empty.
  ok = quorvel::writeEmptyFile(base + "CClabels_red.dat", log) && ok;
  // Here, as in the other steps, the call stands left of && so that it runs even after an earlier
  // failure: one file that cannot be written does not stop the rest.
  ok = volumes->finish(log) && ok;

  const QString infoPath = dataDirectory + "/labelinfo_green.dat";
  log << "Saving info file at " << infoPath.toLocal8Bit().constData() << endl;
  // The struct only borrows the members. The two interface arrays get their length from
  // measureSurfacesAndInterfaces, so it has to run after labelling and before this; arrays shorter
  // than greenLabelCount make the info file fail with a line in the log.
  quorvel::GreenLabelArrays arrays;
  arrays.count = greenLabelCount;
  arrays.sizes = &componentSizes;
  arrays.centroids = &greenCentroids;
  arrays.interfacing = &greenInterfacing;
  arrays.interfaceArea = &greenInterfaceArea;
  ok = quorvel::writeLabelInfoFile(infoPath, arrays, log) && ok;
  return ok;
}

void SurfaceTesselation::saveDataConnectedComponent() { writeLabelFiles(false); }

// No operation fills labelColours4D; labels without a colour come out black.
void SurfaceTesselation::saveDataConnectedComponent4D() { writeLabelFiles(true); }
