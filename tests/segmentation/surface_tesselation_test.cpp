// The image-analysis object right after construction.
#include "segmentation/surface_tesselation.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/log.h"
#include "support/qt_app.h"

namespace {

// The result runs up to and including the last slash: a path ending in one comes back unchanged,
// and a path without one gives an empty string.
TEST(SurfaceTesselation, ParentDirectoryTable) {
  const std::vector<std::pair<QString, QString>> cases = {{"a/b", "a/"},
                                                          {"ab", ""},
                                                          {"a/b/", "a/b/"},
                                                          {"/x", "/"},
                                                          {"/", "/"},
                                                          {"", ""},
                                                          {"/data/exp1/set3", "/data/exp1/"}};
  for (const auto& c : cases)
    EXPECT_EQ(SurfaceTesselation::parentDirectoryOf(c.first), c.second) << c.first.toStdString();
}

TEST(SurfaceTesselation, ConstructionStoresValuesAndLoadsNothing) {
  ensureQtApp();
  std::ostringstream out;
  // The constructor itself logs the directory, so the capture has to be in place before the object
  // is made.
  quorvel::ScopedLogCapture capture(out);
  SurfaceTesselation st("d/set", 12, "s", -1, 30, 0.5, 1.5, 20);
  EXPECT_EQ(out.str(), "Directory to open (command line argument)  = d/set\n");
  EXPECT_EQ(st.dataDirectory, "d/set");
  EXPECT_EQ(st.parentDirectory, "d/");
  EXPECT_EQ(st.sliceCount, 12);
  EXPECT_EQ(st.fileStem, "s");
  EXPECT_EQ(st.greenThreshold, -1);
  EXPECT_EQ(st.blueThreshold, 30);
  EXPECT_DOUBLE_EQ(st.greenThresholdParameter, 0.5);
  EXPECT_DOUBLE_EQ(st.blueThresholdParameter, 1.5);
  EXPECT_EQ(st.minComponentSize, 20);
  // The 12 passed above is only the requested count; the number of slices stays 0 until a stack is
  // loaded.
  EXPECT_EQ(st.getNumberOfSlices(), 0);
  EXPECT_TRUE(st.timeCourseObjects.isEmpty());
  EXPECT_TRUE(st.voxelData.empty());
  EXPECT_TRUE(st.classMap.empty());
  EXPECT_EQ(st.zReplicationFactor, 6);
  EXPECT_DOUBLE_EQ(st.voxelSizeX, 1.09);
  EXPECT_DOUBLE_EQ(st.voxelSizeY, 1.09);
  EXPECT_DOUBLE_EQ(st.voxelSizeZ, 3.0);
  EXPECT_EQ(st.maskPlane, 1);
  // As a child widget this label is deleted by Qt together with the object. The other one has no
  // parent, so Qt's ownership does not cover it, and it would be a window of its own if shown.
  EXPECT_TRUE(st.imageLabel->parent() == &st);
  EXPECT_EQ(st.ccImageLabel->parent(), nullptr);
  EXPECT_FALSE(st.ccImageLabel->isVisible());
}

TEST(SurfaceTesselation, EmptyDirectoryIsLoggedAsIs) {
  ensureQtApp();
  std::ostringstream out;
  quorvel::ScopedLogCapture capture(out);
  SurfaceTesselation st("", 0, "", 0, 0, 0, 0, 0);
  EXPECT_EQ(out.str(), "Directory to open (command line argument)  = \n");
  // With no slash to cut at, the parent directory is empty as well.
  EXPECT_TRUE(st.parentDirectory.isEmpty());
}

TEST(SurfaceTesselation, TextPaintWithAMissingImageIsSilentAndSizesTheLabel) {
  ensureQtApp();
  std::ostringstream out;
  SurfaceTesselation st("", 0, "", 0, 0, 0, 0, 0);
  // Set up after construction here, so that the directory line stays out of the text compared
  // below.
  quorvel::ScopedLogCapture capture(out);
  st.textPaint();
  EXPECT_EQ(out.str(), "textPaint ...\n");
  // The label gets its fixed size even though there is no image to show.
  EXPECT_EQ(st.imageLabel->size(), QSize(500, 500));
}

}  // namespace
