// Result images and the two result tables.
#include "segmentation/files/result_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <sstream>

#include "segmentation/files/label_files.h"
#include "segmentation/surface_tesselation.h"

namespace quorvel {

// Turns the integer measures of one data set into space-separated table text, writes that text to
// disk, and colours one slice by its voxel classes. Both value lines are built by a TableLine,
// whose ratio columns go through formatRatio, so a zero denominator becomes a word in the table. A
// collection line comes from allResultsLine and goes to appendAllResults, which tries
// createWithHeader first and appends if that does not succeed. Painting is independent of the
// tables and reads the class map, the green labels and the interfacing flags, which must belong to
// the same stack.
std::string formatRatio(int numerator, int denominator) {
  // Both operands are widened first: an integer division would turn 1/3 into 0 and be undefined
  // for a zero denominator. Here 1/3 prints as 0.333333 and 2000000/1 as 2e+06.
  const double q = static_cast<double>(numerator) / static_cast<double>(denominator);
  if (std::isnan(q)) return "nan";
  std::ostringstream s;
  s << q;  // the stream's defaults: six significant digits, %g style; "inf" for x/0
  return s.str();
}

namespace {

// Appends " " and a value to a table line.
class TableLine {
 public:
  // The first value gets no space before it, so the separators fall only between values.
  explicit TableLine(const QString& first) : text_(first) {}
  TableLine& operator<<(int v) {
    text_ += ' ';
    text_ += QString::number(v);
    return *this;
  }
  // The division happens here and not in the callers, so a zero count or surface needs no special
  // case at any column.
  TableLine& ratio(int a, int b) {
    text_ += ' ';
    text_ += QString::fromStdString(formatRatio(a, b));
    return *this;
  }
  QString line() const { return text_ + '\n'; }

 private:
  QString text_;
};

}  // namespace

QString resultsTableText(const QString& dataDirectory, int greenThreshold, int blueThreshold,
                         const DatasetMeasures& m) {
  QString text = "Dataset " + dataDirectory +
                 " thresholds green blue : " + QString::number(greenThreshold) + " " +
                 QString::number(blueThreshold) + "\n";
  // The names must stay in step with the values below: 15 names for the directory, 7 measures, 2
  // ratios, 2 green measures and 3 green ratios.
  text +=
      "Dataset NumberGreenComponents NumberBlueComponents BlueChannelSurface GreenChannelSurface "
      "TotalInterfaceArea TotalSurfaceAreaGREENInterfacingComponents "
      "TotalSurfaceAreaBLUEInterfacingComponents Ratio(Interface/BlueSurface) "
      "Ratio(Interface/GreenSurface) NumberOfInterfacingComponentsGREEN "
      "TotalVolumeOfInterfacingComponentsGREEN "
      "Ratio(TotalInterfaceArea/TotalSurfaceOfGreenInterfacingComps) "
      "Ratio(TotalInterfaceArea/NumberOfGreenInterfacingComps) "
      "Ratio(TotalSurfaceOfGreenInterfacingComps/NumberOfGreenInterfacingComps)\n";
  TableLine v(dataDirectory);
  v << m.NumberGreenComponents << m.NumberBlueComponents << m.BlueChannelSurface
    << m.GreenChannelSurface << m.TotalInterfaceArea << m.TotalSurfaceAreaGREENInterfacingComponents
    << m.TotalSurfaceAreaBLUEInterfacingComponents;
  // Blue surface comes before green here, as in this table's header; allResultsLine has the two
  // the other way round.
  v.ratio(m.TotalInterfaceArea, m.BlueChannelSurface)
      .ratio(m.TotalInterfaceArea, m.GreenChannelSurface);
  v << m.NumberOfInterfacingComponentsGREEN << m.TotalVolumeOfInterfacingComponentsGREEN;
  // With an interface area of 120, a green surface of 480 and 3 components, these columns read
  // 0.25 40 160.
  v.ratio(m.TotalInterfaceArea, m.TotalSurfaceAreaGREENInterfacingComponents)
      .ratio(m.TotalInterfaceArea, m.NumberOfInterfacingComponentsGREEN)
      .ratio(m.TotalSurfaceAreaGREENInterfacingComponents, m.NumberOfInterfacingComponentsGREEN);
  return text + v.line();
}

// Any change of a name or its place needs the same change in allResultsLine, which writes 1 + 7 +
// 2 + 4 + 8 = 22 values. Tables already on disk keep their old header, since it is written only on
// creation.
QString allResultsHeader() {
  return QStringLiteral(
      "Dataset NumberGreenComponents NumberBlueComponents BlueChannelSurface GreenChannelSurface "
      "TotalInterfaceArea TotalSurfaceAreaGREENInterfacingComponents "
      "TotalSurfaceAreaBLUEInterfacingComponents Ratio(Interface/GreenSurface) "
      "Ratio(Interface/BlueSurface) TotalVolumeOfInterfacingComponentsGREEN "
      "TotalVolumeOfInterfacingComponentsBLUE NumberOfInterfacingComponentsGREEN "
      "NumberOfInterfacingComponentsBLUE "
      "Ratio(TotalInterfaceArea/TotalSurfaceOfGreenInterfacingComps) "
      "Ratio(TotalInterfaceArea/TotalSurfaceOfBLUEInterfacingComps) "
      "Ratio(TotalInterfaceArea/NumberOfGreenInterfacingComps) "
      "Ratio(TotalInterfaceArea/NumberOfBLUEInterfacingComps) "
      "Ratio(TotalSurfaceOfGreenInterfacingComps/NumberOfGreenInterfacingComps) "
      "Ratio(TotalSurfaceOfBLUEInterfacingComps/NumberOfBLUEInterfacingComps) "
      "Ratio(NumberOfInterfacingCompsGREEN/NumberOfGreenComps) "
      "Ratio(NumberOfInterfacingCompsBLUE/NumberOfBLUEComps)\n");
}

QString allResultsLine(const QString& dataDirectory, const DatasetMeasures& m) {
  TableLine v(dataDirectory);
  v << m.NumberGreenComponents << m.NumberBlueComponents << m.BlueChannelSurface
    << m.GreenChannelSurface << m.TotalInterfaceArea << m.TotalSurfaceAreaGREENInterfacingComponents
    << m.TotalSurfaceAreaBLUEInterfacingComponents;
  v.ratio(m.TotalInterfaceArea, m.GreenChannelSurface)
      .ratio(m.TotalInterfaceArea, m.BlueChannelSurface);
  // Volumes come before counts here, the reverse of the order in resultsTableText.
  v << m.TotalVolumeOfInterfacingComponentsGREEN << m.TotalVolumeOfInterfacingComponentsBLUE
    << m.NumberOfInterfacingComponentsGREEN << m.NumberOfInterfacingComponentsBLUE;
  // Green and blue alternate through these eight ratios. The last two are the share of a channel's
  // components that interface: 3 of 12 gives 0.25.
  v.ratio(m.TotalInterfaceArea, m.TotalSurfaceAreaGREENInterfacingComponents)
      .ratio(m.TotalInterfaceArea, m.TotalSurfaceAreaBLUEInterfacingComponents)
      .ratio(m.TotalInterfaceArea, m.NumberOfInterfacingComponentsGREEN)
      .ratio(m.TotalInterfaceArea, m.NumberOfInterfacingComponentsBLUE)
      .ratio(m.TotalSurfaceAreaGREENInterfacingComponents, m.NumberOfInterfacingComponentsGREEN)
      .ratio(m.TotalSurfaceAreaBLUEInterfacingComponents, m.NumberOfInterfacingComponentsBLUE)
      .ratio(m.NumberOfInterfacingComponentsGREEN, m.NumberGreenComponents)
      .ratio(m.NumberOfInterfacingComponentsBLUE, m.NumberBlueComponents);
  return v.line();
}

bool writeTextFile(const QString& path, const QString& text, std::ostream& log) {
  return writeWholeFile(path, text.toLocal8Bit(), log);
}

namespace {

// Makes the collection table appear with its header and first line already
// in it: the content goes to a temporary file beside it, which is then renamed
// without replacing. When another run created the table first, the rename
// fails and nothing is lost.
bool createWithHeader(const QString& path, const QString& line) {
  // The X's are replaced by a unique part, so runs starting together each fill their own file.
  // Keeping it in the table's directory lets the rename stay within one file system.
  QTemporaryFile tmp(path + ".XXXXXX");
  if (!tmp.open()) return false;
  const QByteArray bytes = (allResultsHeader() + line).toLocal8Bit();
  // The flush brings a failed write to light before the rename, so a table cut short never gets
  // the final name.
  if (tmp.write(bytes) != bytes.size() || !tmp.flush()) return false;
  // A QTemporaryFile is created for its owner alone; without this, other users could not read the
  // shared table after the rename.
  tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  if (tmp.rename(path)) {
    tmp.setAutoRemove(false);  // the file now carries the table's name
    return true;
  }
  // Auto-removal is still on here, so the temporary file is deleted on return and the caller goes
  // on to append.
  return false;
}

}  // namespace

bool appendAllResults(const QString& path, const QString& line, std::ostream& log) {
  // If another run creates the table between the test and the rename, control falls through to the
  // append, and the line goes below that run's header.
  if (!QFileInfo::exists(path) && createWithHeader(path, line)) return true;
  // Unbuffered append: the line goes out in one write call at the end of the
  // file, so lines of runs sharing the table do not overwrite or split each
  // other. A table that still does not exist could not be created.
  QFile file(path);
  const QByteArray bytes = line.toLocal8Bit();
  // Opening for append would itself create a missing file, and that file would have no header; the
  // existence test rules this out.
  if (!file.exists() ||
      !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    reportUnwritable(path, log);
    return false;
  }
  // The byte count is taken before closing and the error state after it, so a failure that appears
  // only on closing is reported too.
  const bool all = file.write(bytes) == bytes.size();
  file.close();
  if (all && file.error() == QFileDevice::NoError) return true;
  reportUnwritable(path, log);
  return false;
}

void paintResultSlice(const Volume<short>& classMap, const Volume<int>& greenLabels,
                      const std::vector<unsigned char>& greenInterfacing, int z, QImage& image) {
  const int nx = classMap.nx();
  const int ny = classMap.ny();
  // A fitting image is reused without a new allocation. The format matters as much as the size,
  // because the rows below are written as 32-bit QRgb values.
  if (image.width() != nx || image.height() != ny || image.format() != QImage::Format_RGB32)
    image = QImage(nx, ny, QImage::Format_RGB32);
  const size_t flagged = greenInterfacing.size();
  // Labels of another shape cannot be matched to the voxels, so all green is then treated as label
  // 0.
  const bool labelled =
      greenLabels.nx() == nx && greenLabels.ny() == ny && greenLabels.nz() == classMap.nz();
  for (int y = 0; y < ny; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The row is read through a plain pointer, so z must be a valid slice of the class map; it is
    // not checked here.
    const short* classes = &classMap.at(0, y, z);
    const int* labels = labelled ? &greenLabels.at(0, y, z) : nullptr;
    for (int x = 0; x < nx; ++x) {
      QRgb c = qRgb(0, 0, 0);
      switch (classes[x]) {
        case kClassBlue:
          c = qRgb(0, 0, 255);
          break;
        case kClassGreen: {
          // Label 0 stands for no component, and measureChannels never sets its flag. With 4
          // flags, label 3 can turn red, while label 4 is out of range and stays green.
          const int g = labels ? labels[x] : 0;
          const bool interfacing =
              g >= 0 && static_cast<size_t>(g) < flagged && greenInterfacing[g] != 0;
          c = interfacing ? qRgb(205, 0, 0) : qRgb(0, 255, 0);
          break;
        }
        // Interface voxels are white whatever their label, because measureChannels gives them a
        // class of their own.
        case kClassGreenInterface:
          c = qRgb(255, 255, 255);
          break;
        default:
          break;
      }
      line[x] = c;
    }
  }
}

}  // namespace quorvel
