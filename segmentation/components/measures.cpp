// Channel surfaces, volumes and green-blue interfaces.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/log.h"
#include "platform/parallel_for.h"
#include "segmentation/components/channel_measures.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {
namespace {

struct Neighbours {
  const short* c;  // the voxel's class
  size_t nx, plane;
  short at(int k) const {
    switch (k) {
      case 0:
        return c[-1];
      case 1:
        return c[1];
      case 2:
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
  const bool below = z != 1;
  const bool above = z == 1 || z != nz - 2;
  return (below && pred(n.at(4))) || (above && pred(n.at(5)));
}
template <class Pred>
bool anyNeighbour(const Neighbours& n, Pred pred) {
  for (int k = 0; k < 6; ++k)
    if (pred(n.at(k))) return true;
  return false;
}

// Interior slices run on all cores; f(x, y, z, index, blue, sums) adds to
// the slice's own sums, which are then added up in slice order. blue is the
// slice's blue labels (indexed from the slice's first voxel) when blueLabels
// is given, else null.
template <class Sums, class F>
Sums sumOverInterior(const Volume<short>& classes, const LabelSlices* blueLabels, F f) {
  const int nx = classes.nx(), ny = classes.ny(), nz = classes.nz();
  std::vector<Sums> perSlice(static_cast<size_t>(std::max(0, nz)));
  parallelFor(nz - 2, [&](int k) {
    const int z = k + 1;
    std::vector<int> scratch;
    const int* blue = blueLabels ? blueLabels->slice(z, scratch) : nullptr;
    for (int y = 1; y <= ny - 2; ++y)
      for (int x = 1; x <= nx - 2; ++x) f(x, y, z, classes.index(x, y, z), blue, perSlice[z]);
  });
  Sums total;
  for (const Sums& s : perSlice) total += s;
  return total;
}

// Counters of one pass, summed over slices.
template <int N>
struct Counts {
  std::array<int, N> n{};
  Counts& operator+=(const Counts& o) {
    for (int k = 0; k < N; ++k) n[k] += o.n[k];
    return *this;
  }
};

// Per-label counters shared by all slices: the slices of one component run
// on different cores.
inline void addShared(int& counter) { __atomic_fetch_add(&counter, 1, __ATOMIC_RELAXED); }
inline void setShared(unsigned char& flag) { __atomic_store_n(&flag, 1, __ATOMIC_RELAXED); }

}  // namespace

ChannelMeasures measureChannels(Volume<short>& classes, const Volume<int>& greenLabels,
                                const Volume<int>& blueLabels, int greenCount, int blueCount) {
  return measureChannels(classes, greenLabels, LabelSlices(blueLabels), greenCount, blueCount);
}

ChannelMeasures measureChannels(Volume<short>& classes, const Volume<int>& greenLabels,
                                const LabelSlices& blueLabels, int greenCount, int blueCount) {
  ChannelMeasures m;
  const int nz = classes.nz();
  const size_t nx = size_t(classes.nx()), plane = nx * size_t(classes.ny());
  auto same = [&](const auto& v) {
    return v.nx() == classes.nx() && v.ny() == classes.ny() && v.nz() == classes.nz();
  };
  const bool haveGreen = same(greenLabels), haveBlue = same(blueLabels);
  const LabelSlices* blueSlices = haveBlue ? &blueLabels : nullptr;
  greenCount = std::max(0, greenCount);
  blueCount = std::max(0, blueCount);
  auto green = [&](size_t i) {
    const int l = haveGreen ? greenLabels.data()[i] : 0;
    return l >= 1 && l < greenCount ? l : 0;
  };
  // blueSlice: the voxel's slice of blue labels (null without labels).
  auto blue = [&](const int* blueSlice, int z, size_t i) {
    const int l = blueSlice ? blueSlice[i - size_t(z) * plane] : 0;
    return l >= 1 && l < blueCount ? l : 0;
  };
  short* C = classes.data();
  auto nb = [&](size_t i) { return Neighbours{C + i, nx, plane}; };

  // Pass 1: channel volumes and surfaces.
  const Counts<4> channels = sumOverInterior<Counts<4>>(
      classes, nullptr, [&](int, int, int z, size_t i, const int*, Counts<4>& c) {
        if (C[i] == kClassBlue) {
          ++c.n[0];
          if (testedNeighbour(nb(i), z, nz, [](short v) { return v != kClassBlue; })) ++c.n[1];
        } else if (C[i] == kClassGreen) {
          ++c.n[2];
          if (testedNeighbour(nb(i), z, nz, [](short v) { return v != kClassGreen; })) ++c.n[3];
        }
      });
  m.blueVolume = channels.n[0];
  m.blueSurface = channels.n[1];
  m.greenVolume = channels.n[2];
  m.greenSurface = channels.n[3];

  // Pass 2: the interface. A green voxel turning 10 changes no other voxel's
  // test (green looks for blue, blue for green or 10), so the voxels to turn
  // are found first, with the classes unchanged, and turned afterwards.
  m.greenInterfacing.assign(size_t(greenCount), 0);
  m.greenInterfaceArea.assign(size_t(greenCount), 0);
  m.blueInterfacing.assign(size_t(blueCount), 0);
  m.blueInterfaceArea.assign(size_t(blueCount), 0);
  std::vector<std::vector<size_t>> turned(size_t(std::max(0, nz)));
  sumOverInterior<Counts<1>>(
      classes, blueSlices, [&](int, int, int z, size_t i, const int* blueSlice, Counts<1>&) {
        if (C[i] == kClassGreen && anyNeighbour(nb(i), [](short v) { return v == kClassBlue; })) {
          turned[z].push_back(i);
          if (const int g = green(i)) {
            setShared(m.greenInterfacing[g]);
            addShared(m.greenInterfaceArea[g]);
          }
        } else if (C[i] == kClassBlue && anyNeighbour(nb(i), [](short v) {
                     return v == kClassGreen || v == kClassGreenInterface;
                   })) {
          if (const int b = blue(blueSlice, z, i)) {
            setShared(m.blueInterfacing[b]);
            addShared(m.blueInterfaceArea[b]);
          }
        }
      });
  for (std::vector<size_t>& slice : turned) {
    for (size_t i : slice) C[i] = kClassGreenInterface;
    m.interfaceArea += int(slice.size());
    std::vector<size_t>().swap(slice);
  }
  m.interfacingGreen = int(std::count(m.greenInterfacing.begin(), m.greenInterfacing.end(), 1));
  m.interfacingBlue = int(std::count(m.blueInterfacing.begin(), m.blueInterfacing.end(), 1));

  // Pass 3: the interfacing components.
  auto background = [](short v) { return v == kClassBackground; };
  const Counts<4> interfacing = sumOverInterior<Counts<4>>(
      classes, blueSlices, [&](int, int, int z, size_t i, const int* blueSlice, Counts<4>& c) {
        const short cl = C[i];
        if (cl == kClassGreen) {
          const int g = green(i);
          if (g && m.greenInterfacing[g]) {
            ++c.n[0];
            if (testedNeighbour(nb(i), z, nz, background)) ++c.n[1];
          }
        } else if (cl == kClassGreenInterface) {
          ++c.n[1];
        } else if (cl == kClassBlue) {
          const int b = blue(blueSlice, z, i);
          if (b && m.blueInterfacing[b]) {
            ++c.n[2];
            if (testedNeighbour(nb(i), z, nz, background)) ++c.n[3];
            if (testedNeighbour(nb(i), z, nz, [](short v) { return v == kClassGreenInterface; }))
              ++c.n[3];
          }
        }
      });
  m.interfacingGreenVolume = interfacing.n[0];
  m.interfacingGreenSurface = interfacing.n[1];
  m.interfacingBlueVolume = interfacing.n[2];
  m.interfacingBlueSurface = interfacing.n[3];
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
  const quorvel::ChannelMeasures m = quorvel::measureChannels(
      stack ? classMap : none, greenLabels, blueLabelSlices(), greenLabelCount, blueLabelCount);

  GreenChannelSurface = m.greenSurface;
  BlueChannelSurface = m.blueSurface;
  GreenChannelVolume = m.greenVolume;
  BlueChannelVolume = m.blueVolume;
  log << "GreenChannelSurface = " << GreenChannelSurface << endl;
  log << "BlueChannelSurface  = " << BlueChannelSurface << endl;
  log << "GreenChannelVolume = " << GreenChannelVolume << endl;
  log << "BlueChannelVolume  = " << BlueChannelVolume << endl;

  TotalInterfaceArea = m.interfaceArea;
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
  reportInterfacing(log, "BLUE", NumberOfInterfacingComponentsBLUE,
                    TotalVolumeOfInterfacingComponentsBLUE,
                    TotalSurfaceAreaBLUEInterfacingComponents, TotalInterfaceArea);
}
