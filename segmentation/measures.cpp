// Channel surfaces, volumes and green-blue interfaces.
#include <algorithm>

#include "platform/log.h"
#include "segmentation/channel_measures.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {
namespace {

// Measures a classified stack by visiting its interior voxels three times and comparing them with
// their face neighbours. The first pass counts channel volumes and surfaces, the second marks
// green voxels that touch blue and flags the components involved, and the third measures the
// flagged components. Their order is fixed, since the second changes classes the first counts and
// sets flags the third reads. measureSurfacesAndInterfaces runs all this on the loaded stack, then
// copies the results to fields and logs them. Neighbours reads by pointer offset without bounds
// checks, so it is valid for interior voxels only.
struct Neighbours {
  const short* c;  // the voxel's class
  size_t nx, plane;
  // k runs through x-1, x+1, y-1, y+1, z-1, z+1. testedNeighbour relies on 0 to 3 lying in the
  // slice, 4 below it and 5 above it.
  short at(int k) const {
    switch (k) {
      case 0:
        return c[-1];
      case 1:
        return c[1];
      case 2:
        // nx is unsigned, so negating it directly would wrap to a huge value; the cast gives a
        // true negative offset.
        return c[-static_cast<ptrdiff_t>(nx)];
      case 3:
        return c[nx];
      case 4:
        return c[-static_cast<ptrdiff_t>(plane)];
      default:
        return c[plane];
    }
  }
};

// Neighbours a surface test looks at: on the first interior slice not the one
// below, on the last not the one above (the first rule wins in a three-slice
// stack), elsewhere all six.
template <class Pred>
bool testedNeighbour(const Neighbours& n, int z, int nz, Pred pred) {
  for (int k = 0; k < 4; ++k)
    if (pred(n.at(k))) return true;
  // With nz = 5, slice 1 tests only above, slice 2 both ways and slice 3 only below. With nz = 3,
  // slice 1 is both first and last, and above is tested.
  const bool below = z != 1;
  const bool above = z == 1 || z != nz - 2;
  return (below && pred(n.at(4))) || (above && pred(n.at(5)));
}
// Unlike testedNeighbour this has no exception by slice, so contact with a voxel in the outermost
// slices counts as interface.
template <class Pred>
bool anyNeighbour(const Neighbours& n, Pred pred) {
  for (int k = 0; k < 6; ++k)
    if (pred(n.at(k))) return true;
  return false;
}

// Leaving out the outermost layer keeps all six neighbour offsets inside the volume. A 10 x 10 x 5
// stack gives 8 x 8 x 3 = 192 calls; any dimension below 3, or an empty volume, gives none.
template <class F>
void forInterior(Volume<short>& classes, F f) {
  const int nx = classes.nx(), ny = classes.ny(), nz = classes.nz();
  for (int z = 1; z <= nz - 2; ++z)
    for (int y = 1; y <= ny - 2; ++y)
      for (int x = 1; x <= nx - 2; ++x) f(x, y, z, classes.index(x, y, z));
}

}  // namespace

// The classes are changed in place, so they must come fresh from classification: on a second run
// the marked voxels would no longer count as green. The counts are one more than the highest
// label, so three components need a count of 4.
ChannelMeasures measureChannels(Volume<short>& classes, const Volume<int>& greenLabels,
                                const Volume<int>& blueLabels, int greenCount, int blueCount) {
  ChannelMeasures m;
  const int nz = classes.nz();
  const size_t nx = size_t(classes.nx()), plane = nx * size_t(classes.ny());
  auto same = [&](const Volume<int>& v) {
    return v.nx() == classes.nx() && v.ny() == classes.ny() && v.nz() == classes.nz();
  };
  // Labels are read with the class map's flat index, which fits only a volume of the same shape.
  // Otherwise every voxel counts as unlabelled.
  const bool haveGreen = same(greenLabels), haveBlue = same(blueLabels);
  // A negative count would become a huge size in the assign calls below.
  greenCount = std::max(0, greenCount);
  blueCount = std::max(0, blueCount);
  auto green = [&](size_t i) {
    const int l = haveGreen ? greenLabels.data()[i] : 0;
    // Anything outside 1 .. greenCount - 1 becomes 0, meaning no component, so the result can
    // index the per-component arrays. With a count of 4, label 3 stays and label 4 becomes 0.
    return l >= 1 && l < greenCount ? l : 0;
  };
  auto blue = [&](size_t i) {
    const int l = haveBlue ? blueLabels.data()[i] : 0;
    return l >= 1 && l < blueCount ? l : 0;
  };
  short* C = classes.data();
  auto nb = [&](size_t i) { return Neighbours{C + i, nx, plane}; };

  // Pass 1: channel volumes and surfaces.
  forInterior(classes, [&](int, int, int z, size_t i) {
    const short c = C[i];
    if (c == kClassBlue) {
      ++m.blueVolume;
      // Surface is counted in voxels, not faces: a blue voxel with three foreign neighbours adds
      // 1.
      if (testedNeighbour(nb(i), z, nz, [](short v) { return v != kClassBlue; })) ++m.blueSurface;
    } else if (c == kClassGreen) {
      ++m.greenVolume;
      if (testedNeighbour(nb(i), z, nz, [](short v) { return v != kClassGreen; })) ++m.greenSurface;
    }
  });

  // Pass 2: the interface.
  m.greenInterfacing.assign(size_t(greenCount), 0);
  m.greenInterfaceArea.assign(size_t(greenCount), 0);
  m.blueInterfacing.assign(size_t(blueCount), 0);
  m.blueInterfaceArea.assign(size_t(blueCount), 0);
  forInterior(classes, [&](int, int, int, size_t i) {
    // The test looks only for blue, which this pass never changes, so marking voxels during the
    // scan does not affect later green tests.
    if (C[i] == kClassGreen && anyNeighbour(nb(i), [](short v) { return v == kClassBlue; })) {
      C[i] = kClassGreenInterface;
      // The area is counted on the green side, one per touching voxel, even when that voxel has no
      // valid label.
      ++m.interfaceArea;
      if (const int g = green(i)) {
        m.greenInterfacing[g] = 1;
        ++m.greenInterfaceArea[g];
      }
    } else if (C[i] == kClassBlue && anyNeighbour(nb(i), [](short v) {
                 // Green neighbours visited earlier may already be marked while later ones are
                 // still plain green, so both classes must count as contact.
                 return v == kClassGreen || v == kClassGreenInterface;
               })) {
      if (const int b = blue(i)) {
        m.blueInterfacing[b] = 1;
        ++m.blueInterfaceArea[b];
      }
    }
  });
  m.interfacingGreen = int(std::count(m.greenInterfacing.begin(), m.greenInterfacing.end(), 1));
  m.interfacingBlue = int(std::count(m.blueInterfacing.begin(), m.blueInterfacing.end(), 1));

  // Pass 3: the interfacing components.
  auto background = [](short v) { return v == kClassBackground; };
  forInterior(classes, [&](int, int, int z, size_t i) {
    const short c = C[i];
    if (c == kClassGreen) {
      const int g = green(i);
      if (g && m.greenInterfacing[g]) {
        // Only voxels still of plain green class add to this volume; the marked ones go to the
        // surface in the next branch.
        ++m.interfacingGreenVolume;
        if (testedNeighbour(nb(i), z, nz, background)) ++m.interfacingGreenSurface;
      }
    } else if (c == kClassGreenInterface) {
      // No label or flag is looked up here, so each marked voxel adds 1 to the surface.
      ++m.interfacingGreenSurface;
    } else if (c == kClassBlue) {
      const int b = blue(i);
      if (b && m.blueInterfacing[b]) {
        ++m.interfacingBlueVolume;
        // The two tests add up: a blue voxel with a background neighbour and a marked green
        // neighbour adds 2 to the surface.
        if (testedNeighbour(nb(i), z, nz, background)) ++m.interfacingBlueSurface;
        if (testedNeighbour(nb(i), z, nz, [](short v) { return v == kClassGreenInterface; }))
          ++m.interfacingBlueSurface;
      }
    }
  });
  return m;
}

}  // namespace quorvel

namespace {
// The four lines on the interfacing components of one channel.
void reportInterfacing(std::ostream& log, const char* channel, int count, int volume, int surface,
                       int interfaceArea) {
  log << "NumberOfInterfacingComponents" << channel << "=" << count << endl;
  log << "TotalVolumeOfInterfacingComponents" << channel << "=" << volume << endl;
  log << "TotalSurfaceArea" << channel << "InterfacingComponents = " << surface << endl;
  // No interfacing component: 0 / 0, written as the stream writes it.
  log << "Ratio InterfaceArea/TotalSurfaceArea" << channel
      << "InterfacingComponents = " << double(interfaceArea) / double(surface) << endl;
}
}  // namespace

void SurfaceTesselation::measureSurfacesAndInterfaces() {
  std::ostream& log = logStream();
  // The geometry fields follow the class map; a class map of another shape
  // (none loaded) has no interior to measure.
  quorvel::Volume<short> none;
  const bool stack = classMap.nx() == xrange && classMap.ny() == yrange && classMap.nz() == nslices;
  // Both choices are lvalues of one type, so the reference binds to classMap itself and the marks
  // stay in it for painting. With the empty volume all measures come out 0.
  const quorvel::ChannelMeasures m = quorvel::measureChannels(
      stack ? classMap : none, greenLabels, blueLabels, greenLabelCount, blueLabelCount);

  GreenChannelSurface = m.greenSurface;
  BlueChannelSurface = m.blueSurface;
  GreenChannelVolume = m.greenVolume;
  BlueChannelVolume = m.blueVolume;
  log << "GreenChannelSurface = " << GreenChannelSurface << endl;
  log << "BlueChannelSurface  = " << BlueChannelSurface << endl;
  log << "GreenChannelVolume = " << GreenChannelVolume << endl;
  log << "BlueChannelVolume  = " << BlueChannelVolume << endl;

  TotalInterfaceArea = m.interfaceArea;
  // paintResultSlice reads these flags by green label, so they must be replaced together with the
  // marks in the class map.
  greenInterfacing = m.greenInterfacing;
  greenInterfaceArea = m.greenInterfaceArea;
  blueInterfacing = m.blueInterfacing;
  blueInterfaceArea = m.blueInterfaceArea;
  log << std::string(79, '=') << endl;
  log << "Total Blue Channel Surface Area = " << BlueChannelSurface << endl;
  log << "Total Green Channel Surface Area = " << GreenChannelSurface << endl;
  log << "TotalInterfaceArea = " << TotalInterfaceArea << endl;
  NumberOfInterfacingComponentsGREEN = m.interfacingGreen;
  NumberOfInterfacingComponentsBLUE = m.interfacingBlue;
  log << "NumberOfInterfacingComponentsGREEN = " << NumberOfInterfacingComponentsGREEN << endl;
  log << "NumberOfInterfacingComponentsBLUE = " << NumberOfInterfacingComponentsBLUE << endl;

  TotalVolumeOfInterfacingComponentsGREEN = m.interfacingGreenVolume;
  TotalSurfaceAreaGREENInterfacingComponents = m.interfacingGreenSurface;
  TotalVolumeOfInterfacingComponentsBLUE = m.interfacingBlueVolume;
  TotalSurfaceAreaBLUEInterfacingComponents = m.interfacingBlueSurface;
  reportInterfacing(log, "GREEN", NumberOfInterfacingComponentsGREEN,
                    TotalVolumeOfInterfacingComponentsGREEN,
                    TotalSurfaceAreaGREENInterfacingComponents, TotalInterfaceArea);
  // The same interface area, counted in green voxels, is divided by the blue surface here: 1200
  // over 4800 is logged as 0.25.
  reportInterfacing(log, "BLUE", NumberOfInterfacingComponentsBLUE,
                    TotalVolumeOfInterfacingComponentsBLUE,
                    TotalSurfaceAreaBLUEInterfacingComponents, TotalInterfaceArea);
}
