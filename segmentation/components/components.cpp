// Connected components of the green and blue classes and the size filters.
#include "platform/log.h"
#include "segmentation/components/component_labeling.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

// Sets labelCount and draws the colours after the labelling, so labels
// never depend on the generator.
void takeLabelCount(SurfaceTesselation& st, int count) {
  st.labelCount = count;
  st.labelColours = quorvel::drawLabelColours(st.labelCount);
}

// One labelling run over the members: labels into out, sets labelCount and labelColours.
void runLabelling(SurfaceTesselation& st, const std::function<bool(int, int, int)>& member,
                  quorvel::Volume<int>& out) {
  takeLabelCount(st, quorvel::labelComponents(member, st.xrange, st.yrange, st.nslices,
                                              st.zReplicationFactor, out, logStream()));
}

// The same over the voxels of class key.
void classLabelling(SurfaceTesselation& st, short key, quorvel::Volume<int>& out) {
  takeLabelCount(st,
                 quorvel::labelClassComponents(st.classMap, key, st.xrange, st.yrange, st.nslices,
                                               st.zReplicationFactor, out, logStream()));
}

// The labels again with a one-voxel border of zeros: the work volume the
// two-dimensional views read.
void storeBordered(SurfaceTesselation& st, const quorvel::Volume<int>& labels) {
  st.labelVolume.clear();
  st.labelVolume.reset(labels.nx() + 2, labels.ny() + 2, labels.nz() + 2, 0);
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x)
        st.labelVolume.at(x + 1, y + 1, z + 1) = labels.at(x, y, z);
}

}  // namespace

void SurfaceTesselation::concomp3D(int key) {
  quorvel::Volume<int> labels;
  classLabelling(*this, static_cast<short>(key), labels);
  storeBordered(*this, labels);
}

void SurfaceTesselation::concomp3D_IL7(quorvel::Volume<short>* mask, int key) {
  // The masks span the whole image: the geometry becomes theirs.
  xrange = xsize;
  yrange = ysize;
  nslices = mask ? mask->nz() : 0;
  const short k = static_cast<short>(key);
  quorvel::Volume<int> labels;
  runLabelling(
      *this,
      [&](int x, int y, int z) {
        return mask && mask->contains(x, y, z) && mask->at(x, y, z) == k;
      },
      labels);
  storeBordered(*this, labels);
}

void SurfaceTesselation::labelAndFilterComponents(bool packBlueLabels) {
  std::ostream& log = logStream();
  // The labels are made directly in the result volumes; the bordered work
  // volume would only be copied and freed again.
  blueLabels.clear();
  greenLabels.clear();
  packedBlueLabels.clear();
  labelVolume.clear();

  classLabelling(*this, kClassBlue, blueLabels);
  log << "LABEL after 3 = " << labelCount << endl;
  blueLabelCount = labelCount;
  log << "REMOVING small blue channel components ..." << endl;
  removeSmallBlueComponents(minComponentSize);
  if (packBlueLabels) {
    packedBlueLabels.pack(blueLabels);
    blueLabels.clear();
  }

  classLabelling(*this, kClassGreen, greenLabels);
  greenLabelCount = labelCount;
  log << "LABEL after 2 = " << labelCount << endl;
  log << "REMOVING small green channel components ... " << endl;
  removeSmallGreenComponents(minComponentSize);
}

void SurfaceTesselation::removeSmallBlueComponents(int minimum) {
  NumberBlueComponents = quorvel::removeSmallComponents(blueLabels, classMap, labelCount, minimum,
                                                        componentSizes, nullptr);
  greenInterfacing.assign(static_cast<size_t>(std::max(0, labelCount)), 0);
  logStream() << "Number of components (blue channel) = " << NumberBlueComponents << endl;
}

void SurfaceTesselation::removeSmallGreenComponents(int minimum) {
  NumberGreenComponents = quorvel::removeSmallComponents(greenLabels, classMap, greenLabelCount,
                                                         minimum, componentSizes, &greenCentroids);
  greenInterfacing.assign(static_cast<size_t>(std::max(0, greenLabelCount)), 0);
  logStream() << "Number of components (green channel) = " << NumberGreenComponents << endl;
}

void SurfaceTesselation::removeSmallBlueComponentsWithCentroids(int minimum) {
  NumberBlueComponents = quorvel::removeSmallComponents(
      blueLabels, classMap, blueLabelCount, minimum, blueComponentSizes, &blueCentroids);
  blueInterfacing.assign(static_cast<size_t>(std::max(0, blueLabelCount)), 0);
  logStream() << "Number of components (blue channel) = " << NumberBlueComponents << endl;
}

void SurfaceTesselation::countComponents(int minimum) {
  quorvel::removeSmallComponents(greenLabels, classMap, labelCount, minimum, componentSizes,
                                 &greenCentroids);
  greenInterfacing.assign(static_cast<size_t>(std::max(0, labelCount)), 0);
  blueInterfacing.assign(static_cast<size_t>(std::max(0, labelCount)), 0);
  // Only arrays some run has filled are counted; countNonEmpty stays within them.
  NumberGreenComponents = quorvel::countNonEmpty(componentSizes, greenLabelCount);
  NumberBlueComponents = quorvel::countNonEmpty(blueComponentSizes, blueLabelCount);
  logStream() << "Number of components green channel = " << NumberGreenComponents << endl;
  logStream() << "Number of components blue channel = " << NumberBlueComponents << endl;
}

void SurfaceTesselation::keepLargestBlueComponent() {
  quorvel::keepLargestComponent(blueLabels, classMap);
}
