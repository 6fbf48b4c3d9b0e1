// Result files and the batch pipeline.
#include <string>

#include "platform/log.h"
#include "segmentation/files/label_files.h"
#include "segmentation/files/result_files.h"
#include "segmentation/stack/png_series.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

quorvel::DatasetMeasures measuresOf(const SurfaceTesselation& s) {
  quorvel::DatasetMeasures m;
  m.NumberGreenComponents = s.NumberGreenComponents;
  m.NumberBlueComponents = s.NumberBlueComponents;
  m.GreenChannelSurface = s.GreenChannelSurface;
  m.BlueChannelSurface = s.BlueChannelSurface;
  m.TotalInterfaceArea = s.TotalInterfaceArea;
  m.NumberOfInterfacingComponentsGREEN = s.NumberOfInterfacingComponentsGREEN;
  m.NumberOfInterfacingComponentsBLUE = s.NumberOfInterfacingComponentsBLUE;
  m.TotalVolumeOfInterfacingComponentsGREEN = s.TotalVolumeOfInterfacingComponentsGREEN;
  m.TotalVolumeOfInterfacingComponentsBLUE = s.TotalVolumeOfInterfacingComponentsBLUE;
  m.TotalSurfaceAreaGREENInterfacingComponents = s.TotalSurfaceAreaGREENInterfacingComponents;
  m.TotalSurfaceAreaBLUEInterfacingComponents = s.TotalSurfaceAreaBLUEInterfacingComponents;
  return m;
}

const char* local8(const QString& s, QByteArray& keep) {
  keep = s.toLocal8Bit();
  return keep.constData();
}

}  // namespace

bool SurfaceTesselation::writeResultFiles() {
  std::ostream& log = logStream();
  log << "Saving data ... " << endl;
  if (refuseWithoutDataDirectory()) return false;
  if (!hasLabelledStack()) {
    log << "No labelled stack loaded: no results written." << endl;
    return false;
  }
  QByteArray keep;
  bool ok = true;
  // The label volumes take longest to write and do not depend on anything
  // written here: they stream to disk from now on, their lines kept for later.
  const std::unique_ptr<quorvel::LabelVolumeWrites> volumes = startLabelVolumes();

  auto imagePath = [this](int z) {
    return dataDirectory + "/" + "result" + QString::number(100 + z) + ".png";
  };
  for (int z = 0; z < nslices; ++z) log << "out = " << local8(imagePath(z), keep) << endl;
  ok = quorvel::savePngSeries(
           nslices,
           [this](int z, QImage& image) {
             quorvel::paintResultSlice(classMap, greenLabels, greenInterfacing, z, image);
           },
           imagePath, log) &&
       ok;

  const quorvel::DatasetMeasures m = measuresOf(*this);
  const QString tablePath = pathPrefix + dataDirectory + "/" + "Results" + ".txt";
  log << "Saving data to file " << local8(tablePath, keep) << endl;
  ok = quorvel::writeTextFile(
           tablePath, quorvel::resultsTableText(dataDirectory, GREENTHRESHOLD, BLUETHRESHOLD, m),
           log) &&
       ok;

  ok = quorvel::appendAllResults(parentDirectory + "AllResults.txt",
                                 quorvel::allResultsLine(dataDirectory, m), log) &&
       ok;

  ok = writeLabelFiles(false, volumes.get()) && ok;

  log << "NumberOfInterfacingComponentsGREEN=" << NumberOfInterfacingComponentsGREEN << endl;
  log << "TotalVolumeOfInterfacingComponentsGREEN=" << TotalVolumeOfInterfacingComponentsGREEN
      << endl;
  log << "NumberOfInterfacingComponentsBLUE=" << NumberOfInterfacingComponentsBLUE << endl;
  log << "TotalVolumeOfInterfacingComponentsBLUE=" << TotalVolumeOfInterfacingComponentsBLUE
      << endl;
  log << "TotalSurfaceAreaGREENInterfacingComponents = "
      << TotalSurfaceAreaGREENInterfacingComponents << endl;
  log << "Ratio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = "
      << quorvel::formatRatio(TotalInterfaceArea, TotalSurfaceAreaGREENInterfacingComponents)
      << endl;
  return ok;
}

void SurfaceTesselation::saveData() { writeResultFiles(); }

void SurfaceTesselation::releaseBatchVolumes() {
  classMap.clear();
  blueLabels.clear();
  packedBlueLabels.clear();
  greenLabels.clear();
  labelVolume.clear();
  voxelData.clear();
  // Without volumes the geometry would describe a stack that is gone.
  xsize = ysize = 0;
  xrange = yrange = 0;
  nslices = 0;
  xmin = ymin = xmax = ymax = 0;
  zmin = 0;
}

bool SurfaceTesselation::analyzeDatasetBatch() {
  std::ostream& log = logStream();
  log << std::string(82, '#') << endl;
  if (refuseWithoutDataDirectory()) return false;

  // A stack that cannot be loaded must leave no trace: no results table, and
  // above all no line in the collection table shared with other data sets.
  QByteArray keep;
  if (!loadImageStack(dataDirectory, sliceCount, fileStem)) {
    log << "Stack could not be loaded from " << local8(dataDirectory, keep)
        << ": nothing analysed, no results written." << endl;
    return false;
  }
  if (xrange < 1 || yrange < 1 || nslices < 1) {
    // Zero slices or a slice image of two pixels or fewer: no measure means
    // anything, and the shared table must not get a line of zeros for it.
    log << "The stack holds no voxels (xrange=" << xrange << " yrange=" << yrange
        << " nslices=" << nslices << "): nothing analysed, no results written." << endl;
    releaseBatchVolumes();
    return false;
  }
  applyThreshold(dataDirectory);
  // Nothing after the thresholds reads the intensities; freeing them here
  // keeps them out of the labelling's memory peak.
  voxelData.clear();
  // The blue labels are only measured and written from here on: kept packed,
  // they leave room for the green ones.
  labelAndFilterComponents(true);
  measureSurfacesAndInterfaces();
  const bool written = writeResultFiles();

  releaseBatchVolumes();
  log << "Dealloc before label" << endl;
  std::vector<std::array<int, 3>>().swap(labelColours);
  std::vector<unsigned char>().swap(greenInterfacing);
  std::vector<unsigned char>().swap(blueInterfacing);
  std::vector<int>().swap(greenInterfaceArea);
  std::vector<int>().swap(blueInterfaceArea);
  log << "Dealloc successful." << endl;
  return written;
}
