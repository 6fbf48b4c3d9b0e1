// Volumes, surfaces and green-blue interfaces of a labelled class map, as
// counts of voxels over the interior (one voxel in from every side).
#pragma once

#include <vector>

#include "platform/volume.h"
#include "segmentation/components/packed_labels.h"

namespace quorvel {

struct ChannelMeasures {
  int greenVolume = 0, blueVolume = 0;
  int greenSurface = 0, blueSurface = 0;
  int interfaceArea = 0;  // green voxels with a blue face neighbour (now class 10)
  std::vector<unsigned char> greenInterfacing, blueInterfacing;  // per label
  std::vector<int> greenInterfaceArea, blueInterfaceArea;        // per label
  int interfacingGreen = 0, interfacingBlue = 0;                 // labels with the flag set
  int interfacingGreenVolume = 0, interfacingBlueVolume = 0;
  int interfacingGreenSurface = 0, interfacingBlueSurface = 0;
};

// Runs the three passes over classes (green voxels touching blue become
// class 10). Label volumes of another shape than classes, and labels outside
// 1 .. count - 1, count as no component.
ChannelMeasures measureChannels(Volume<short>& classes, const Volume<int>& greenLabels,
                                const Volume<int>& blueLabels, int greenCount, int blueCount);
// The same with the blue labels read a slice at a time (full or packed).
ChannelMeasures measureChannels(Volume<short>& classes, const Volume<int>& greenLabels,
                                const LabelSlices& blueLabels, int greenCount, int blueCount);

}  // namespace quorvel
