/*
 * Carries out the whole batch run on one SurfaceTesselation, whose members hold everything that
 * passes between the steps. The slices become voxelData, thresholds turn that into classMap, and
 * labelling with size filtering gives the blue and green label volumes while clearing small
 * components from classMap. The measures are then taken from classes and labels, and the files are
 * written last. The steps must run in this order, since each reads what the one before left, and
 * the measuring step changes classMap itself.
 */
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <string>

#include "batch_reference.h"
#include "component_reference.h"
#include "platform/log.h"
#include "segmentation/components/component_labeling.h"
#include "segmentation/files/label_files.h"
#include "segmentation/files/result_files.h"
#include "segmentation/stack/stack_io.h"
#include "segmentation/stack/threshold_filters.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::Volume;

namespace {

// The returned pointer refers to the bytes held in keep, so it is good only until keep is assigned
// again or destroyed.
const char* local8(const QString& s, QByteArray& keep) {
  keep = s.toLocal8Bit();
  return keep.constData();
}

// Slice 100 sets the size of the whole stack. A margin of one pixel is cut off on each side, so a
// picture 512 wide gives xmin = 1, xmax = 511 and xrange = 510, and the volumes are allocated with
// the reduced size.
void load(SurfaceTesselation& st, std::ostream& log) {
  QByteArray keep;
  const QString reference = st.dataDirectory + "/" + st.fileStem + "100.png";
  log << "load filename : " << local8(reference, keep) << endl;
  const QImage image(reference);
  log << "Loaded file : " << local8(reference, keep) << endl;
  st.xsize = image.width();
  st.ysize = image.height();
  log << "xsize=" << st.xsize << endl;
  log << "ysize=" << st.ysize << endl;
  st.XSCALING = st.xsize;
  st.YSCALING = st.ysize;
  st.xmin = st.ymin = 1;
  st.xmax = st.xsize - 1;
  st.ymax = st.ysize - 1;
  st.xrange = st.xsize - 2;
  st.yrange = st.ysize - 2;
  st.zmin = 0;
  st.nslices = st.sliceCount;
  log << "xmin=" << 1 << " ymin=" << 1 << endl;
  log << "xmax=" << st.xmax << " ymax=" << st.ymax << endl;
  log << "xrange=" << st.xrange << endl;
  log << "yrange=" << st.yrange << endl;
  st.classMap.reset(st.xrange, st.yrange, st.nslices, 0);
  st.voxelData.reset(st.xrange, st.yrange, st.nslices);
  const QString base = quorvel::sliceBaseOf(reference);
  for (int k = 0; k < st.nslices; ++k) {
    log << "slice # " << k << endl;
    const QString path = quorvel::slicePathOf(base, 100 + k);
    log << "loading file : " << local8(path, keep) << endl;
    const QImage slice(path);
    if (slice.isNull()) {
      log << "Error! File could not be read!" << endl;
      // An unreadable slice does not end the run: its layer keeps the values from the reset and
      // the numbering of the later slices is unchanged.
      continue;
    }
    quorvel::copySliceIntensities(slice, k, false, st.voxelData);
  }
}

void threshold(SurfaceTesselation& st, std::ostream& log) {
  log << "Applying Threshold to generated segmented image ..." << endl;
  // The maxima come from the interior voxels of the whole stack and are needed before the first
  // slice is classified, so this needs a pass of its own.
  int maxG = 0, maxB = 0;
  for (int z = 1; z <= st.nslices - 2; ++z)
    for (int y = 1; y <= st.yrange - 2; ++y)
      for (int x = 1; x <= st.xrange - 2; ++x) {
        maxG = std::max<int>(maxG, st.voxelData.at(x, y, z).green);
        maxB = std::max<int>(maxB, st.voxelData.at(x, y, z).blue);
      }
  // The green threshold decides for both channels: -1 there also makes the blue one dynamic,
  // whatever blueThreshold holds.
  const bool dynamic = st.greenThreshold == -1;
  const int lagGreen = dynamic ? quorvel::thresholdLag(st.greenThresholdParameter) : 0;
  const int lagBlue = dynamic ? quorvel::thresholdLag(st.blueThresholdParameter) : 0;
  for (int z = 1; z <= st.nslices - 2; ++z) {
    int G = dynamic ? st.dynamicThreshold(1, z, lagGreen, 3, st.dataDirectory) : st.greenThreshold;
    // 0 stands for no threshold found. A fixed threshold of 0 takes the same way, so it is
    // replaced by 2 with the same message.
    if (G == 0) {
      log << "dynamic thresholding for channel GREEN failed, setting threshold to 2." << endl;
      G = 2;
    }
    int B = dynamic ? st.dynamicThreshold(2, z, lagBlue, 3, st.dataDirectory) : st.blueThreshold;
    if (B == 0) {
      log << "dynamic thresholding for channel BLUE failed, setting threshold to 2." << endl;
      B = 2;
    }
    // Overwritten for each slice, so the results table later shows the values of the last interior
    // slice, nslices - 2.
    st.GREENTHRESHOLD = G;
    st.BLUETHRESHOLD = B;
    log << "slice=" << z << " GREENTHRESHOLD = " << G << "   BLUETHRESHOLD=" << B << endl;
    quorvel::classifySlice(st.voxelData, z, G, B, maxG, maxB, st.classMap);
  }
  // The passes work on the whole stack, so they can start only when all slices have their classes.
  // All ten fills come before the first erosion; alternating them would give other classes.
  for (int i = 0; i < 10; ++i) quorvel::fillPass(st.classMap);
  for (int i = 0; i < 10; ++i) quorvel::erosionPass(st.classMap);
}

// Sizes (and centroids) over the whole stack, then removal in visiting order.
int sizeFilter(Volume<int>& labels, Volume<short>& classes, int count, int minimum,
               std::vector<int>& sizes, std::vector<std::array<int, 3>>* centroids) {
  sizes.assign(size_t(count), 0);
  // 64 bits, because coordinate sums outgrow 32: 10 million voxels with a mean x of 500 add up to
  // 5,000,000,000.
  std::vector<std::array<int64_t, 3>> sums(size_t(count), {0, 0, 0});
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x) {
        const int l = labels.at(x, y, z);
        // Negative labels are no component. Label 0 is counted here too, but it is neither removed
        // nor included in the number of components kept.
        if (l < 0 || l >= count) continue;
        ++sizes[l];
        sums[l][0] += x;
        sums[l][1] += y;
        sums[l][2] += z;
      }
  if (centroids) {
    centroids->assign(size_t(count), {0, 0, 0});
    // A centroid is the integer mean, cut off and not rounded: a sum of 7 over 2 voxels gives 3.
    // Label 0 gets no mean but the low 32 bits of its sum, so 5,000,000,000 becomes 705032704.
    // Labels without voxels get 0.
    for (int l = 0; l < count; ++l)
      for (int k = 0; k < 3; ++k)
        (*centroids)[l][k] = l == 0         ? int32_t(uint32_t(uint64_t(sums[0][k])))
                             : sizes[l] > 0 ? int(sums[l][k] / sizes[l])
                                            : 0;
  }
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x) {
        int& l = labels.at(x, y, z);
        if (l >= 1 && l < count && sizes[l] < minimum) {
          // Setting the size to 0 at the first voxel met does not spare the rest: 0 is still below
          // the minimum, so every later voxel of the component is marked as well. It also keeps
          // the component out of the count at the end.
          sizes[l] = 0;
          l = -2;
        }
      }
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x)
        if (labels.at(x, y, z) == -2) classes.at(x, y, z) = 0;
  // A removed component has size 0 by now, so a positive size means that it was kept. The label
  // numbers are not closed up, so arrays indexed by label still need count entries.
  int kept = 0;
  for (int l = 1; l < count; ++l) kept += sizes[l] > 0;
  return kept;
}

// Labels and filters blue first, then green. Both use the same labelCount, labelColours and
// componentSizes, so after this step those three describe the green channel, which the label
// pictures and the info file rely on.
void labelAndFilter(SurfaceTesselation& st, std::ostream& log) {
  // Labels the voxels of one class. The predicate reads classMap by reference, so the green
  // labelling sees the map after small blue components have been cleared from it.
  auto label = [&](short key, Volume<int>& out) {
    const Volume<short>& c = st.classMap;
    st.labelCount =
        referenceLabelling([&](int x, int y, int z) { return c.at(x, y, z) == key; }, st.xrange,
                           st.yrange, st.nslices, st.zReplicationFactor, out, log);
    st.labelColours = quorvel::drawLabelColours(st.labelCount);
  };
  label(kClassBlue, st.blueLabels);
  log << "LABEL after 3 = " << st.labelCount << endl;
  // Saved here because the green labelling below overwrites labelCount.
  st.blueLabelCount = st.labelCount;
  log << "REMOVING small blue channel components ..." << endl;
  st.NumberBlueComponents = sizeFilter(st.blueLabels, st.classMap, st.labelCount,
                                       st.minComponentSize, st.componentSizes, nullptr);
  st.greenInterfacing.assign(size_t(st.labelCount), 0);
  log << "Number of components (blue channel) = " << st.NumberBlueComponents << endl;

  label(kClassGreen, st.greenLabels);
  st.greenLabelCount = st.labelCount;
  log << "LABEL after 2 = " << st.labelCount << endl;
  log << "REMOVING small green channel components ... " << endl;
  st.NumberGreenComponents = sizeFilter(st.greenLabels, st.classMap, st.greenLabelCount,
                                        st.minComponentSize, st.componentSizes, &st.greenCentroids);
  st.greenInterfacing.assign(size_t(st.greenLabelCount), 0);
  log << "Number of components (green channel) = " << st.NumberGreenComponents << endl;
}

// Takes the measures in three passes over the interior. Volumes and surfaces come first, while
// each voxel still has its plain class. The second pass finds the touching components and turns
// green contact voxels into kClassGreenInterface; the third needs both the flags and the new class
// to add up the touching components alone.
void measure(SurfaceTesselation& st, std::ostream& log) {
  Volume<short>& C = st.classMap;
  const int nz = st.nslices;
  // Looks at the four neighbours within the slice and at those above and below, but in the first
  // interior slice only at z + 1 and in the last only at z - 1. With more than three slices the
  // two end slices, which are never classified by threshold, thus do not decide whether a voxel is
  // on the surface.
  auto tested = [&](int x, int y, int z, auto pred) {
    if (pred(C.at(x - 1, y, z)) || pred(C.at(x + 1, y, z)) || pred(C.at(x, y - 1, z)) ||
        pred(C.at(x, y + 1, z)))
      return true;
    if (z == 1) return pred(C.at(x, y, z + 1));
    if (z == nz - 2) return pred(C.at(x, y, z - 1));
    return pred(C.at(x, y, z - 1)) || pred(C.at(x, y, z + 1));
  };
  // Unlike the test above, this one looks at all six neighbours in every slice, the end slices
  // included.
  auto any = [&](int x, int y, int z, auto pred) {
    return pred(C.at(x - 1, y, z)) || pred(C.at(x + 1, y, z)) || pred(C.at(x, y - 1, z)) ||
           pred(C.at(x, y + 1, z)) || pred(C.at(x, y, z - 1)) || pred(C.at(x, y, z + 1));
  };
  // Leaves out the outermost layer on each side, so that reading a neighbour at -1 or +1 stays
  // within the volume. x runs fastest and z slowest.
  auto interior = [&](auto f) {
    for (int z = 1; z <= nz - 2; ++z)
      for (int y = 1; y <= st.yrange - 2; ++y)
        for (int x = 1; x <= st.xrange - 2; ++x) f(x, y, z);
  };
  // Returns 0 for a voxel that belongs to no component, such as one marked -2 by the size filter,
  // so callers can use the result both as a condition and as an index.
  auto green = [&](int x, int y, int z) {
    const int l = st.greenLabels.at(x, y, z);
    return l >= 1 && l < st.greenLabelCount ? l : 0;
  };
  auto blue = [&](int x, int y, int z) {
    const int l = st.blueLabels.at(x, y, z);
    return l >= 1 && l < st.blueLabelCount ? l : 0;
  };

  st.GreenChannelSurface = st.BlueChannelSurface = st.GreenChannelVolume = st.BlueChannelVolume = 0;
  interior([&](int x, int y, int z) {
    const short c = C.at(x, y, z);
    if (c == kClassBlue) {
      ++st.BlueChannelVolume;
      // A voxel adds at most 1 to the surface, however many of its sides are open: the area is a
      // number of voxels, not of faces.
      if (tested(x, y, z, [](short v) { return v != kClassBlue; })) ++st.BlueChannelSurface;
    } else if (c == kClassGreen) {
      ++st.GreenChannelVolume;
      if (tested(x, y, z, [](short v) { return v != kClassGreen; })) ++st.GreenChannelSurface;
    }
  });
  log << "GreenChannelSurface = " << st.GreenChannelSurface << endl;
  log << "BlueChannelSurface  = " << st.BlueChannelSurface << endl;
  log << "GreenChannelVolume = " << st.GreenChannelVolume << endl;
  log << "BlueChannelVolume  = " << st.BlueChannelVolume << endl;

  st.TotalInterfaceArea = 0;
  st.greenInterfacing.assign(size_t(st.greenLabelCount), 0);
  st.greenInterfaceArea.assign(size_t(st.greenLabelCount), 0);
  st.blueInterfacing.assign(size_t(st.blueLabelCount), 0);
  st.blueInterfaceArea.assign(size_t(st.blueLabelCount), 0);
  interior([&](int x, int y, int z) {
    // A reference, as the class is changed in place while the pass goes on. A green voxel at x = 4
    // is already kClassGreenInterface when its blue neighbour at x = 5 is visited, so the blue
    // test has to accept both classes. Blue voxels are not changed, so the green test needs only
    // one.
    short& c = C.at(x, y, z);
    if (c == kClassGreen && any(x, y, z, [](short v) { return v == kClassBlue; })) {
      c = kClassGreenInterface;
      // The total counts the green side of the contact only, and also voxels without a component;
      // the areas per component need a valid label.
      ++st.TotalInterfaceArea;
      if (const int g = green(x, y, z)) {
        st.greenInterfacing[g] = 1;
        ++st.greenInterfaceArea[g];
      }
    } else if (c == kClassBlue && any(x, y, z, [](short v) {
                 return v == kClassGreen || v == kClassGreenInterface;
               })) {
      if (const int b = blue(x, y, z)) {
        st.blueInterfacing[b] = 1;
        ++st.blueInterfaceArea[b];
      }
    }
  });
  log << std::string(79, '=') << endl;
  log << "Total Blue Channel Surface Area = " << st.BlueChannelSurface << endl;
  log << "Total Green Channel Surface Area = " << st.GreenChannelSurface << endl;
  log << "TotalInterfaceArea = " << st.TotalInterfaceArea << endl;
  // The flags are only 0 or 1, so counting the ones gives the number of touching components.
  st.NumberOfInterfacingComponentsGREEN =
      int(std::count(st.greenInterfacing.begin(), st.greenInterfacing.end(), 1));
  st.NumberOfInterfacingComponentsBLUE =
      int(std::count(st.blueInterfacing.begin(), st.blueInterfacing.end(), 1));
  log << "NumberOfInterfacingComponentsGREEN = " << st.NumberOfInterfacingComponentsGREEN << endl;
  log << "NumberOfInterfacingComponentsBLUE = " << st.NumberOfInterfacingComponentsBLUE << endl;

  int gv = 0, gs = 0, bv = 0, bs = 0;
  auto background = [](short v) { return v == kClassBackground; };
  interior([&](int x, int y, int z) {
    const short c = C.at(x, y, z);
    if (c == kClassGreen) {
      const int g = green(x, y, z);
      if (g && st.greenInterfacing[g]) {
        ++gv;
        if (tested(x, y, z, background)) ++gs;
      }
    } else if (c == kClassGreenInterface) {
      // Contact voxels count as surface but not as volume of the green components, and without
      // asking for their label.
      ++gs;
    } else if (c == kClassBlue) {
      const int b = blue(x, y, z);
      if (b && st.blueInterfacing[b]) {
        ++bv;
        // Two separate tests: a blue voxel that borders on both background and green contact
        // voxels adds 2 to bs, one that borders on only one of them adds 1.
        if (tested(x, y, z, background)) ++bs;
        if (tested(x, y, z, [](short v) { return v == kClassGreenInterface; })) ++bs;
      }
    }
  });
  st.TotalVolumeOfInterfacingComponentsGREEN = gv;
  st.TotalSurfaceAreaGREENInterfacingComponents = gs;
  st.TotalVolumeOfInterfacingComponentsBLUE = bv;
  st.TotalSurfaceAreaBLUEInterfacingComponents = bs;
  // Held as a double so that the ratios below are floating-point divisions. With no touching
  // components the divisor is 0, and the line then shows inf or nan where an integer division
  // would be undefined.
  const double area = st.TotalInterfaceArea;
  log << "NumberOfInterfacingComponentsGREEN=" << st.NumberOfInterfacingComponentsGREEN << endl;
  log << "TotalVolumeOfInterfacingComponentsGREEN=" << gv << endl;
  log << "TotalSurfaceAreaGREENInterfacingComponents = " << gs << endl;
  log << "Ratio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = " << area / gs << endl;
  log << "NumberOfInterfacingComponentsBLUE=" << st.NumberOfInterfacingComponentsBLUE << endl;
  log << "TotalVolumeOfInterfacingComponentsBLUE=" << bv << endl;
  log << "TotalSurfaceAreaBLUEInterfacingComponents = " << bs << endl;
  log << "Ratio InterfaceArea/TotalSurfaceAreaBLUEInterfacingComponents = " << area / bs << endl;
}

// Big-endian int32 per voxel through the toolkit's data stream, z outermost.
void writeVolume(const QString& path, const Volume<int>& labels) {
  QFile file(path);
  // There is no header: the file is nx * ny * nz * 4 bytes long, and a reader has to know the
  // dimensions. If the file cannot be opened, it is left out without a message.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QDataStream out(&file);
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x) out << qint32(labels.at(x, y, z));
}

void writeLabelFiles(SurfaceTesselation& st, std::ostream& log) {
  QByteArray keep;
  log << "Saving green channel connected component data ... " << endl;
  const QString base = st.dataDirectory + "/";
  for (int z = 0; z < st.nslices; ++z) {
    QImage image;
    quorvel::paintLabelSlice(st.greenLabels, z, st.labelColours, image);
    const QString path = base + "CCgreen" + QString::number(100 + z) + ".png";
    log << "out = " << local8(path, keep) << endl;
    image.save(path, "PNG");
  }
  // The red file is created empty, and an older one is cut to zero length.
  QFile red(base + "CClabels_red.dat");
  red.open(QIODevice::WriteOnly | QIODevice::Truncate);
  red.close();
  writeVolume(base + "CClabels_green.dat", st.greenLabels);
  writeVolume(base + "CClabels_blue.dat", st.blueLabels);
  const QString infoPath = st.dataDirectory + "/labelinfo_green.dat";
  log << "Saving info file at " << local8(infoPath, keep) << endl;
  QFile info(infoPath);
  info.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QDataStream out(&info);
  // The count comes first, then 21 bytes for each label: one for the flag and five times four for
  // area, centroid and size. Ten labels make 4 + 210 = 214 bytes. Label 0 has a record too, so
  // record i belongs to label i, and removed components appear with size 0.
  out << qint32(st.greenLabelCount);
  for (int i = 0; i < st.greenLabelCount; ++i)
    out << bool(st.greenInterfacing[i] != 0) << qint32(st.greenInterfaceArea[i])
        << qint32(st.greenCentroids[i][0]) << qint32(st.greenCentroids[i][1])
        << qint32(st.greenCentroids[i][2]) << qint32(st.componentSizes[i]);
}

// Writes the pictures, the table, the line for all results and the label files, in that order. It
// needs the label volumes and the flags per component, so it has to run before they are released.
void saveData(SurfaceTesselation& st, std::ostream& log) {
  QByteArray keep;
  log << "Saving data ... " << endl;
  for (int z = 0; z < st.nslices; ++z) {
    QImage image;
    quorvel::paintResultSlice(st.classMap, st.greenLabels, st.greenInterfacing, z, image);
    const QString path = st.dataDirectory + "/" + "result" + QString::number(100 + z) + ".png";
    log << "out = " << local8(path, keep) << endl;
    image.save(path, "PNG");
  }
  quorvel::DatasetMeasures m;
  m.NumberGreenComponents = st.NumberGreenComponents;
  m.NumberBlueComponents = st.NumberBlueComponents;
  m.GreenChannelSurface = st.GreenChannelSurface;
  m.BlueChannelSurface = st.BlueChannelSurface;
  m.TotalInterfaceArea = st.TotalInterfaceArea;
  m.NumberOfInterfacingComponentsGREEN = st.NumberOfInterfacingComponentsGREEN;
  m.NumberOfInterfacingComponentsBLUE = st.NumberOfInterfacingComponentsBLUE;
  m.TotalVolumeOfInterfacingComponentsGREEN = st.TotalVolumeOfInterfacingComponentsGREEN;
  m.TotalVolumeOfInterfacingComponentsBLUE = st.TotalVolumeOfInterfacingComponentsBLUE;
  m.TotalSurfaceAreaGREENInterfacingComponents = st.TotalSurfaceAreaGREENInterfacingComponents;
  m.TotalSurfaceAreaBLUEInterfacingComponents = st.TotalSurfaceAreaBLUEInterfacingComponents;
  // Only this path gets pathPrefix in front; the pictures and label files are placed by
  // dataDirectory alone.
  const QString tablePath = st.pathPrefix + st.dataDirectory + "/" + "Results" + ".txt";
  log << "Saving data to file " << local8(tablePath, keep) << endl;
  quorvel::writeTextFile(
      tablePath,
      quorvel::resultsTableText(st.dataDirectory, st.GREENTHRESHOLD, st.BLUETHRESHOLD, m), log);
  quorvel::appendAllResults(st.parentDirectory + "AllResults.txt",
                            quorvel::allResultsLine(st.dataDirectory, m), log);
  writeLabelFiles(st, log);
  log << "NumberOfInterfacingComponentsGREEN=" << st.NumberOfInterfacingComponentsGREEN << endl;
  log << "TotalVolumeOfInterfacingComponentsGREEN=" << st.TotalVolumeOfInterfacingComponentsGREEN
      << endl;
  log << "NumberOfInterfacingComponentsBLUE=" << st.NumberOfInterfacingComponentsBLUE << endl;
  log << "TotalVolumeOfInterfacingComponentsBLUE=" << st.TotalVolumeOfInterfacingComponentsBLUE
      << endl;
  log << "TotalSurfaceAreaGREENInterfacingComponents = "
      << st.TotalSurfaceAreaGREENInterfacingComponents << endl;
  log << "Ratio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = "
      << quorvel::formatRatio(st.TotalInterfaceArea, st.TotalSurfaceAreaGREENInterfacingComponents)
      << endl;
}

}  // namespace

void referenceBatchRun(SurfaceTesselation& st) {
  std::ostream& log = quorvel::logStream();
  log << std::string(82, '#') << endl;
  load(st, log);
  threshold(st, log);
  // Thresholding was the last step to read the colours, so their memory is given back before the
  // label volumes are filled.
  st.voxelData.clear();
  labelAndFilter(st, log);
  measure(st, log);
  saveData(st, log);
  // Must come after saveData, which still reads the classes and both label volumes.
  st.releaseBatchVolumes();
  log << "Dealloc before label" << endl;
  st.labelColours.clear();
  st.greenInterfacing.clear();
  st.blueInterfacing.clear();
  st.greenInterfaceArea.clear();
  st.blueInterfaceArea.clear();
  log << "Dealloc successful." << endl;
}
