// Channel volumes, surfaces and interfaces worked out by hand on tiny stacks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "platform/log.h"
#include "segmentation/captured_tesselation.h"
#include "segmentation/components/channel_measures.h"
#include "segmentation/surface_tesselation.h"

namespace {

using quorvel::Volume;

// Fixture whose base supplies make(), the tesselation st and the captured text in out. Call
// stack() before green() or blue(): they write straight into the volumes it sizes.
struct Measure : ::testing::Test, CapturedTesselation {
  // A label count of 2 covers background 0 and component 1. Clearing out last leaves just the
  // measuring lines for the comparison with report().
  void stack(int nx, int ny, int nz) {
    make("d", nz, 0, 0, 0, 0, 1);
    st->xrange = nx;
    st->yrange = ny;
    st->nslices = nz;
    st->classMap.reset(nx, ny, nz, 0);
    st->greenLabels.reset(nx, ny, nz, 0);
    st->blueLabels.reset(nx, ny, nz, 0);
    st->greenLabelCount = 2;
    st->blueLabelCount = 2;
    out.str("");
  }
  void green(int x, int y, int z, int label = 1) {
    st->classMap.at(x, y, z) = kClassGreen;
    st->greenLabels.at(x, y, z) = label;
  }
  void blue(int x, int y, int z, int label = 1) {
    st->classMap.at(x, y, z) = kClassBlue;
    st->blueLabels.at(x, y, z) = label;
  }
};

// Builds the complete expected text, in which the surfaces and the component counts appear twice.
// The ratios come in as text because std::to_string on a double would give "0.500000" where "0.5"
// is printed.
std::string report(int gs, int bs, int gv, int bv, int tia, int ng, int nb, int gvol, int gsurf,
                   const std::string& gratio, int bvol, int bsurf, const std::string& bratio) {
  auto n = [](int v) { return std::to_string(v); };
  return "GreenChannelSurface = " + n(gs) + "\nBlueChannelSurface  = " + n(bs) +
         "\nGreenChannelVolume = " + n(gv) + "\nBlueChannelVolume  = " + n(bv) + "\n" +
         std::string(79, '=') + "\nTotal Blue Channel Surface Area = " + n(bs) +
         "\nTotal Green Channel Surface Area = " + n(gs) + "\nTotalInterfaceArea = " + n(tia) +
         "\nNumberOfInterfacingComponentsGREEN = " + n(ng) +
         "\nNumberOfInterfacingComponentsBLUE = " + n(nb) +
         "\nNumberOfInterfacingComponentsGREEN=" + n(ng) +
         "\nTotalVolumeOfInterfacingComponentsGREEN=" + n(gvol) +
         "\nTotalSurfaceAreaGREENInterfacingComponents = " + n(gsurf) +
         "\nRatio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = " + gratio +
         "\nNumberOfInterfacingComponentsBLUE=" + n(nb) +
         "\nTotalVolumeOfInterfacingComponentsBLUE=" + n(bvol) +
         "\nTotalSurfaceAreaBLUEInterfacingComponents = " + n(bsurf) +
         "\nRatio InterfaceArea/TotalSurfaceAreaBLUEInterfacingComponents = " + bratio + "\n";
}

TEST_F(Measure, GreenPairNextToABlueVoxelAndASecondRun) {
  for (int side : {+1, -1}) {
    stack(7, 5, 5);
    green(2, 2, 2);
    green(3, 2, 2);
    // Side +1 puts blue at x=4, touching green x=3; side -1 puts it at x=1, touching green x=2.
    // Both directions along x are covered this way.
    const int bx = side > 0 ? 4 : 1;
    blue(bx, 2, 2);
    st->measureSurfacesAndInterfaces();
    // One contact over a green surface of 2 gives the ratio 0.5, and the blue side has the same
    // numbers.
    EXPECT_EQ(out.str(), report(2, 1, 2, 1, 1, 1, 1, 1, 2, "0.5", 1, 2, "0.5")) << side;
    const int touching = side > 0 ? 3 : 2;
    EXPECT_EQ(st->classMap.at(touching, 2, 2), kClassGreenInterface);
    EXPECT_EQ(st->classMap.at(side > 0 ? 2 : 3, 2, 2), kClassGreen);
    EXPECT_EQ(st->greenInterfacing, (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(st->greenInterfaceArea, (std::vector<int>{0, 1}));
    EXPECT_EQ(st->blueInterfacing, (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(st->blueInterfaceArea, (std::vector<int>{0, 1}));
    EXPECT_EQ(st->TotalSurfaceAreaBLUEInterfacingComponents,
              2);  // background and class 10 neighbour
  }
  // Run again: the interface voxel is no longer green, so no green interface.
  out.str("");
  // This works on the stack of the last pass (side -1), where x=2 is now kClassGreenInterface and
  // x=3 is the one green voxel left. Blue still counts as interfacing with a surface sum of 2, so
  // its ratio is 0 / 2 = "0".
  st->measureSurfacesAndInterfaces();
  EXPECT_EQ(out.str(), report(1, 1, 1, 1, 0, 0, 1, 0, 1, "0", 1, 2, "0"));
  EXPECT_EQ(st->greenInterfacing, (std::vector<unsigned char>{0, 0}));
}

TEST_F(Measure, CubeSurfaceAwayFromAndNextToTheEndSlices) {
  struct Case {
    int nz, z0, volume, surface;
  };
  // 26: every voxel but the centre; 24: on the first and the last interior
  // slice the centre's missing neighbour is not tested.
  for (const Case& c : std::vector<Case>{{9, 3, 27, 26}, {5, 1, 27, 24}, {6, 1, 27, 25}}) {
    // The cube fills z0 to z0 + 2 and the interior slices are 1 to nz - 2. With nz=5 it touches
    // both ends, so two face centres drop out: 27 - 1 - 2 = 24. With nz=6 it touches the lower end
    // alone, which gives 25.
    stack(7, 7, c.nz);
    for (int z = c.z0; z < c.z0 + 3; ++z)
      for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 5; ++x) green(x, y, z);
    st->measureSurfacesAndInterfaces();
    EXPECT_EQ(st->GreenChannelVolume, c.volume) << c.nz;
    EXPECT_EQ(st->GreenChannelSurface, c.surface) << c.nz;
    EXPECT_EQ(st->TotalInterfaceArea, 0);
  }
}

TEST_F(Measure, SingleVoxelsTheFrameAndTheThreeSliceRule) {
  stack(5, 5, 3);
  green(2, 2, 1);
  st->classMap.at(0, 2, 1) = kClassBlue;  // on the frame: never measured
  st->measureSurfacesAndInterfaces();
  EXPECT_EQ(st->GreenChannelVolume, 1);
  EXPECT_EQ(st->GreenChannelSurface, 1);
  EXPECT_EQ(st->BlueChannelVolume, 0);
  // Three slices: slice 1 is first and last; only the neighbour above is tested.
  stack(5, 5, 3);
  // The sheet fills the interior of slice 1. Its centre has green on four sides and, through the
  // voxel set next, above, so it is no surface voxel and 9 - 1 = 8 remain. That upper voxel lies
  // on the last slice and adds nothing to the volume.
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) green(x, y, 1);
  green(2, 2, 2);
  st->measureSurfacesAndInterfaces();
  EXPECT_EQ(st->GreenChannelVolume, 9);
  EXPECT_EQ(st->GreenChannelSurface, 8);
}

TEST(MeasureChannels, LabelsOutsideTheirArraysCountAsNoComponent) {
  Volume<short> classes(5, 5, 5, 0);
  Volume<int> g(5, 5, 5, 0), b(5, 5, 5, 0);
  classes.at(2, 2, 2) = kClassGreen;
  classes.at(3, 2, 2) = kClassBlue;
  // Neither -2 nor 7 is an index into arrays of two entries. The contact still counts, since it
  // depends on the classes and not on the labels.
  g.at(2, 2, 2) = -2;
  b.at(3, 2, 2) = 7;  // beyond the blue count
  const auto m = quorvel::measureChannels(classes, g, b, 2, 2);
  EXPECT_EQ(m.interfaceArea, 1);
  EXPECT_EQ(m.interfacingGreen, 0);
  EXPECT_EQ(m.interfacingBlue, 0);
  // Label volumes of another shape (none made yet).
  Volume<int> none;
  // Measuring turns a touching green voxel into kClassGreenInterface, so it is set back to green
  // here; otherwise the second call would find no contact.
  classes.at(2, 2, 2) = kClassGreen;
  const auto n = quorvel::measureChannels(classes, none, none, 5, 5);
  EXPECT_EQ(n.interfaceArea, 1);
  EXPECT_EQ(n.interfacingGreen, 0);
}

}  // namespace
