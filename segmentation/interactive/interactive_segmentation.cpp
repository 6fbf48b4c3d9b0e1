// Segmenting a stack chosen from the main window, and saving the results of a
// manually loaded data set.
#include "segmentation/interactive/interactive_segmentation.h"

#include <QDir>
#include <QImage>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/stack/png_series.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {

SliceFileSplit splitSliceFile(const QString& path) {
  SliceFileSplit split;
  const int slash = path.lastIndexOf('/');
  if (slash < 0) return split;
  const QString name = path.mid(slash + 1);
  int end = name.size();
  while (end > 0 && !name[end - 1].isDigit()) --end;
  if (end == 0) return split;
  int begin = end;
  while (begin > 0 && name[begin - 1].isDigit()) --begin;
  split.ok = true;
  split.directory = path.left(slash + 1);
  split.stem = name.left(begin);
  return split;
}

ManualDatasetPath scanManualDatasetPath(const QString& path, std::ostream& log) {
  ManualDatasetPath p;
  for (int i = path.size() - 2; i >= 0; --i) {
    const QChar c = path[i];
    log << QString(c).toLocal8Bit().constData() << endl;
    if (c != '/') continue;
    if (p.A < 0) {
      p.A = i;
      log << "/" << endl << p.A << endl;
    } else {
      p.B = i;
      log << p.B << endl;
      break;
    }
  }
  if (p.A < 0 || p.B < 0) return p;
  p.ok = true;
  p.dataPath = "/" + path.mid(1, p.A);
  p.subject = path.mid(p.B + 1, p.A - p.B - 1);
  return p;
}

QString manualResultsTableText(const QString& subject, int greenThreshold, int blueThreshold,
                               const DatasetMeasures& m) {
  QString text = "Dataset " + subject +
                 " thresholds green blue : " + QString::number(greenThreshold) + " " +
                 QString::number(blueThreshold) + "\n";
  text +=
      "Dataset Bluechannelsurface TotalInterfaceArea Ratio NumberOfInterfacingComponentsGREEN "
      "TotalVolumeOfInterfacingComponentsGREEN TotalVolumeOfInterfacingComponentsBLUE "
      "NumberBlueComponents NumberGreenComponents\n";
  const QStringList values = {
      subject,
      QString::number(m.BlueChannelSurface),
      QString::number(m.TotalInterfaceArea),
      QString::fromStdString(formatRatio(m.TotalInterfaceArea, m.BlueChannelSurface)),
      QString::number(m.NumberOfInterfacingComponentsGREEN),
      QString::number(m.TotalVolumeOfInterfacingComponentsGREEN),
      QString::number(m.TotalVolumeOfInterfacingComponentsBLUE),
      QString::number(m.NumberBlueComponents),
      QString::number(m.NumberGreenComponents)};
  return text + values.join(' ') + "\n";
}

}  // namespace quorvel

void SurfaceTesselation::segmentAnalyze() {
  std::ostream& log = logStream();
  log << "Starting segmentAnalyze ..." << endl;
  const QString chosen = quorvel::prompts().openFileName(
      this, tr("Load images (select any slice) "), QDir::currentPath(), QString());
  // A cancelled dialog stores 0, as an accepted 0 would.
  sliceCount = quorvel::prompts()
                   .integer(this, tr("Set"), tr("Number of z-stack slices"), 0, 0, 500, 1)
                   .value_or(0);
  if (chosen.isEmpty()) {
    log << "No slice file chosen; nothing segmented." << endl;
    return;
  }
  const quorvel::SliceFileSplit split = quorvel::splitSliceFile(chosen);
  if (!split.ok) {
    log << "Cannot tell the stack from " << chosen.toLocal8Bit().constData()
        << ": a slice file is named by a directory, a stem and a slice number; nothing segmented."
        << endl;
    return;
  }
  // The loader reports a stack it cannot load and keeps the previous one; the
  // later steps would only redo that one's results, so stop here.
  if (!loadImageStack(split.directory, sliceCount, split.stem)) return;
  applyThreshold(split.directory);
  labelAndFilterComponents();
  measureSurfacesAndInterfaces();
}

void SurfaceTesselation::saveDataManual() {
  std::ostream& log = logStream();
  QByteArray manual = DATAPATH_manual.toLocal8Bit();
  log << "Saving data ... " << endl;
  log << "DATAPATH_manual = " << manual.constData() << endl;
  // The data set's path is read as absolute: a relative one would lose its
  // first character. It is taken from the working directory.
  const QString manualPath = DATAPATH_manual.isEmpty() || QDir::isAbsolutePath(DATAPATH_manual)
                                 ? DATAPATH_manual
                                 : QDir::current().absoluteFilePath(DATAPATH_manual);
  const quorvel::ManualDatasetPath p = quorvel::scanManualDatasetPath(manualPath, log);
  if (!p.ok) {
    log << "Cannot tell the data set from \"" << manual.constData()
        << "\": no directory holds the slice file; nothing saved." << endl;
    return;
  }
  if (!hasLabelledStack()) {
    log << "No labelled stack loaded: no results written." << endl;
    return;
  }
  // pathPrefix stays as it is: a later batch run puts it in front of its
  // results table, and the chosen slice file is no directory to write to.
  log << "DATAPATH=" << p.dataPath.toLocal8Bit().constData() << endl;
  log << "dirname subject=" << p.subject.toLocal8Bit().constData() << endl;

  quorvel::PngSeriesWriter images(log);
  for (int z = 0; z < nslices; ++z) {
    QImage image;  // a new one per slice: the last may still be encoding
    quorvel::paintResultSlice(classMap, greenLabels, greenInterfacing, z, image);
    const QString path = outputPrefix + p.subject + "/" + "result" + QString::number(z) + ".png";
    log << "out = " << path.toLocal8Bit().constData() << endl;
    images.save(image, path);
  }
  images.finish();

  quorvel::DatasetMeasures m;
  m.BlueChannelSurface = BlueChannelSurface;
  m.TotalInterfaceArea = TotalInterfaceArea;
  m.NumberOfInterfacingComponentsGREEN = NumberOfInterfacingComponentsGREEN;
  m.TotalVolumeOfInterfacingComponentsGREEN = TotalVolumeOfInterfacingComponentsGREEN;
  m.TotalVolumeOfInterfacingComponentsBLUE = TotalVolumeOfInterfacingComponentsBLUE;
  m.NumberBlueComponents = NumberBlueComponents;
  m.NumberGreenComponents = NumberGreenComponents;
  const QString tablePath = p.dataPath + p.subject + "/" + "Results" + p.subject + ".txt";
  log << "Saving data to file " << tablePath.toLocal8Bit().constData() << endl;
  quorvel::writeTextFile(
      tablePath, quorvel::manualResultsTableText(p.subject, GREENTHRESHOLD, BLUETHRESHOLD, m), log);
}
