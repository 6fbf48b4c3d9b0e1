// The four steps in a row on generated stacks: a loaded stack of cell-like
// blobs is thresholded, labelled, filtered and measured, and the labels agree
// with the plain transcription of the labelling scheme.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/random15.h"
#include "segmentation/captured_tesselation.h"
#include "segmentation/component_reference.h"
#include "tools/stackgen/stackgen.h"

namespace {

// Every test gets its own generated stack in a fresh temporary directory. The seed is fixed, so
// the cells are the same each time; make() is left to the tests because they need different
// thresholds.
struct Chain : ::testing::Test, CapturedTesselation {
  QTemporaryDir tmp;
  quorvel::stackgen::StackLayout layout;
  void SetUp() override {
    layout.width = 128;
    layout.height = 112;
    layout.slices = 10;
    layout.blobCount = 40;
    layout.seed = 5;
    ASSERT_TRUE(quorvel::stackgen::writeStack(tmp.path(), "s", layout));
  }
};

TEST_F(Chain, DynamicThresholdsFindTheCells) {
  // A threshold of -1 or 0 asks for the dynamic search, here with the parameter 1.0 for both
  // channels.
  make(tmp.path(), 10, -1, 0, 1.0, 1.0, 5);
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 10, "s"));
  out.str("");
  st->applyThreshold(tmp.path());
  const std::string lines = out.str();
  EXPECT_EQ(lines.find("failed"), std::string::npos) << lines;
  // A failed search falls back to 2, so the lower bound of 12 also rules out the fallback.
  EXPECT_GT(st->GREENTHRESHOLD, 12);
  EXPECT_LT(st->GREENTHRESHOLD, 150);
  EXPECT_GT(st->BLUETHRESHOLD, 12);
  EXPECT_LT(st->BLUETHRESHOLD, 150);
}

TEST_F(Chain, LabelsMatchTheSchemeAndChannelsTouch) {
  make(tmp.path(), 10, 40, 40, 0, 0, 5);
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 10, "s"));
  st->applyThreshold(tmp.path());
  // Copied before labelling, so that the reference works on the classes exactly as thresholding
  // left them.
  const quorvel::Volume<short> classes = st->classMap;
  quorvel::seedRandom15(1);
  st->labelAndFilterComponents();
  EXPECT_GT(st->NumberGreenComponents, 0);
  EXPECT_GT(st->NumberBlueComponents, 0);
  for (short key : {short(kClassBlue), short(kClassGreen)}) {
    std::ostringstream log;
    quorvel::Volume<int> ref;
    const int count =
        referenceLabelling([&](int x, int y, int z) { return classes.at(x, y, z) == key; },
                           st->xrange, st->yrange, st->nslices, st->zReplicationFactor, ref, log);
    const quorvel::Volume<int>& got = key == kClassBlue ? st->blueLabels : st->greenLabels;
    // The reference does no size filtering, yet the counts must be equal: a removed component
    // still counts and its number is not given to another, which is why the kept labels can be
    // compared one to one below.
    EXPECT_EQ(count, key == kClassBlue ? st->blueLabelCount : st->greenLabelCount);
    for (size_t i = 0; i < ref.size(); ++i) {
      // Removed components read -2 in the filtered labels.
      if (got.data()[i] == -2) continue;
      ASSERT_EQ(got.data()[i], ref.data()[i]) << i;
    }
  }
  st->measureSurfacesAndInterfaces();
  EXPECT_GT(st->TotalInterfaceArea, 0);
  EXPECT_GT(st->NumberOfInterfacingComponentsGREEN, 0);
  EXPECT_GT(st->NumberOfInterfacingComponentsBLUE, 0);
  EXPECT_LE(st->GreenChannelSurface, st->GreenChannelVolume);
}

}  // namespace
