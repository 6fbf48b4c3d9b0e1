/*
 * Checks the view's state logic without a window or GL context. The tests mostly build a fresh
 * GLViewState, pass it with plain input values to one of the free functions, and then read the
 * changed fields, the returned outcome or the text written to a log stream. Expected values
 * therefore build on the defaults that the fresh-state test pins down, such as a zoom of 1 and an
 * enabled ScanPlane.
 */
#include "view/core/view_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using quorvel::GLViewState;
using quorvel::MouseButtons;

TEST(CameraDepth, StepsEveryThousandTowardZero) {
  // The depth is zint / 1000 cut toward zero, minus 10. So -2500 gives -2 - 10 = -12, while -999
  // and 999 both give -10.
  const struct {
    int zint;
    double depth;
  } cases[] = {{-1000, -11}, {-999, -10}, {0, -10},    {999, -10},
               {1000, -9},   {5000, -5},  {-2500, -12}};
  for (const auto& c : cases) EXPECT_EQ(quorvel::cameraDepth(c.zint), c.depth) << c.zint;
}

TEST(ViewState, FreshStateHasTheDocumentedDefaults) {
  GLViewState s;
  EXPECT_EQ(s.zoom, 1.0);
  EXPECT_EQ(s.mainList + s.secondList + s.stereoList + s.crosshairList, 0u);
  EXPECT_TRUE(s.voronoiOn && s.surfwire && s.verticesOn && s.lighting && s.skipInitialLists);
  EXPECT_TRUE(s.ScanPlane && s.showSurface && s.showTracks && s.showAllTracks && s.noListsYet);
  EXPECT_FALSE(s.selectionToolOn || s.blending || s.clipPlaneFix || s.moveClipPlane);
  // Colour i is colour i mod 6 of red, green, blue, cyan, yellow, magenta.
  EXPECT_EQ(s.colorTable[0].r, 1.0);
  EXPECT_EQ(s.colorTable[3].g + s.colorTable[3].b, 2.0);
  EXPECT_EQ(s.colorTable[11].r + s.colorTable[11].b, 2.0);  // magenta
  EXPECT_EQ(s.colorTable[19].g, 1.0);                       // 19 mod 6 = 1: green
}

// One move from (100, 50) to (x, y) in a 200 x 100 view.
struct MouseCase {
  const char* name;
  MouseButtons buttons;
  bool selectionTool;
  int x, y;
  double rotX, rotY, zoom, panX, crossX, crossY;
  bool repaint, crosshair;
};

TEST(MouseMove, ButtonsAndSelectionTool) {
  // The move is taken as a fraction of the view size. Going to (150, 75) is 50/200 and 25/100,
  // both 0.25, and rotation turns 180 degrees per full view: 45 each, with the x move driving rotY
  // and the y move rotX. Pan and crosshair use the fraction itself, and zoom adds twice the
  // fraction: 200/200 gives 1 + 2 = 3.
  const MouseCase cases[] = {
      {"left rotates", {true, false, false}, false, 150, 75, 45, 45, 1, 0, 0, 0, true, false},
      {"right zooms", {false, true, false}, false, 300, 50, 0, 0, 3, 0, 0, 0, true, false},
      {"middle pans", {false, false, true}, false, 150, 50, 0, 0, 1, 0.25, 0, 0, true, false},
      {"left and right rotate only",
       {true, true, false},
       false,
       150,
       75,
       45,
       45,
       1,
       0,
       0,
       0,
       true,
       false},
      {"left wins over middle",
       {true, false, true},
       false,
       150,
       50,
       0,
       45,
       1,
       0,
       0,
       0,
       true,
       false},
      {"right with tool moves crosshair",
       {false, true, false},
       true,
       300,
       50,
       0,
       0,
       1,
       0,
       1,
       0,
       false,
       true},
      {"right and middle with tool pans and moves",
       {false, true, true},
       true,
       150,
       100,
       0,
       0,
       1,
       0.25,
       0.25,
       0.5,
       true,
       true},
      {"left and right with tool",
       {true, true, false},
       true,
       150,
       50,
       0,
       45,
       1,
       0,
       0.25,
       0,
       true,
       true},
      {"no button", {false, false, false}, false, 150, 75, 0, 0, 1, 0, 0, 0, false, false},
  };
  for (const MouseCase& c : cases) {
    // A new state for each case keeps the expected values equal to the defaults plus one move.
    GLViewState s;
    s.selectionToolOn = c.selectionTool;
    s.lastMousePos = QPoint(100, 50);
    const quorvel::MouseMoveOutcome out = quorvel::applyMouseMove(s, c.x, c.y, 200, 100, c.buttons);
    EXPECT_DOUBLE_EQ(s.rotX, c.rotX) << c.name;
    EXPECT_DOUBLE_EQ(s.rotY, c.rotY) << c.name;
    EXPECT_DOUBLE_EQ(s.zoom, c.zoom) << c.name;
    EXPECT_DOUBLE_EQ(s.panX, c.panX) << c.name;
    EXPECT_DOUBLE_EQ(s.crosshairPos.x, c.crossX) << c.name;
    EXPECT_DOUBLE_EQ(s.crosshairPos.y, c.crossY) << c.name;
    EXPECT_EQ(out.repaint, c.repaint) << c.name;
    EXPECT_EQ(out.moveCrosshair, c.crosshair) << c.name;
    // The position is stored even when no button is down, so a later drag starts from where the
    // mouse really is.
    EXPECT_EQ(s.lastMousePos, QPoint(c.x, c.y)) << c.name;
  }
}

TEST(MouseMove, FullWidthRightDragAddsTwoToZoom) {
  GLViewState s;
  s.lastMousePos = QPoint(0, 10);
  quorvel::applyMouseMove(s, 640, 10, 640, 480, {false, true, false});
  EXPECT_DOUBLE_EQ(s.zoom, 3.0);
}

TEST(MouseMove, ZeroSizedViewStaysFinite) {
  GLViewState s;
  // The view size divides the move, so a width and height of zero must not let infinity or NaN
  // into the angles, where later moves would keep it.
  quorvel::applyMouseMove(s, 5, 5, 0, 0, {true, false, false});
  EXPECT_TRUE(std::isfinite(s.rotX) && std::isfinite(s.rotY));
}

TEST(Wheel, AwayFromUserStepsDownTowardUserStepsUp) {
  // Only the sign of delta counts: 240 is still one step, and -15 is a full one. Zero goes the
  // same way as a positive delta.
  const struct { int delta, zint; } cases[] = {{120, -1}, {-120, 1}, {0, -1}, {240, -1}, {-15, 1}};
  for (const auto& c : cases) {
    GLViewState s;
    quorvel::applyWheelStep(s, c.delta);
    EXPECT_EQ(s.zint, c.zint) << c.delta;
  }
}

TEST(Keys, XThenZWritesPanAndReturnsIt) {
  GLViewState s;
  std::ostringstream log;
  // X takes panX from 0 to -1 and Z brings it back, each logging the new value. An unhandled key
  // returns false but still writes the opening line.
  EXPECT_TRUE(quorvel::applyKey(s, quorvel::ViewKey::X, log));
  EXPECT_TRUE(quorvel::applyKey(s, quorvel::ViewKey::Z, log));
  EXPECT_FALSE(quorvel::applyKey(s, quorvel::ViewKey::Other, log));
  EXPECT_EQ(s.panX, 0.0);
  EXPECT_EQ(log.str(), "keyevent ...\n-1\nkeyevent ...\n0\nkeyevent ...\n");
}

TEST(DoubleClick, RightFlipsScanPlaneOthersNameTheButton) {
  GLViewState s;
  std::ostringstream log;
  // ScanPlane starts true, so two right clicks log 0 and then 1 and leave it as it began.
  quorvel::applyDoubleClick(s, {false, true, false}, log);
  quorvel::applyDoubleClick(s, {false, true, false}, log);
  quorvel::applyDoubleClick(s, {true, false, false}, log);
  quorvel::applyDoubleClick(s, {false, false, true}, log);
  // With no button set the text is still "middle", because that is the fallback once right and
  // left are ruled out.
  quorvel::applyDoubleClick(s, {false, false, false}, log);
  EXPECT_TRUE(s.ScanPlane);
  EXPECT_EQ(log.str(),
            "doubleclick ...\nScanPlane=0\ndoubleclick ...\nScanPlane=1\n"
            "doubleclick ...\nleft\ndoubleclick ...\nmiddle\ndoubleclick ...\nmiddle\n");
}

TEST(ClipPlanes, MovingPlaneFollowsZintOnlyWhenObjectFixed) {
  GLViewState s;
  s.clipPlane2On = true;
  s.moveClipPlane = true;
  // The offset is zint / 100, so 50 becomes 0.5 in the fourth coefficient. Only the third plane
  // takes it; the other two keep an offset of 0.
  s.zint = 50;
  auto planes = quorvel::clipPlanes(s);
  EXPECT_TRUE(planes[2].on);
  EXPECT_FALSE(planes[0].on || planes[1].on);
  EXPECT_EQ(planes[2].equation, (std::array<double, 4>{{0, 0, 1, 0.5}}));
  EXPECT_EQ(planes[0].equation, (std::array<double, 4>{{1, 0, 0, 0}}));
  EXPECT_EQ(planes[1].equation, (std::array<double, 4>{{0, 1, 0, 0}}));
  // Setting clipPlaneFix holds the third plane at offset 0 whatever zint is, even though
  // moveClipPlane is still on.
  s.clipPlaneFix = true;
  s.zint = 1234;
  planes = quorvel::clipPlanes(s);
  EXPECT_EQ(planes[2].equation, (std::array<double, 4>{{0, 0, 1, 0}}));
}

TEST(ScreenshotName, ThreeDigitsUpTo999) {
  // Three digits are a minimum width: 7 is padded to 007, while 1000 is written in full and not
  // cut.
  const struct {
    int frame;
    const char* name;
  } cases[] = {{0, "shot000.png"},   {7, "shot007.png"},    {10, "shot010.png"},
               {42, "shot042.png"},  {99, "shot099.png"},   {100, "shot100.png"},
               {123, "shot123.png"}, {1000, "shot1000.png"}};
  for (const auto& c : cases)
    EXPECT_EQ(quorvel::screenshotFileName(QStringLiteral("shot"), c.frame), QString(c.name));
}

TEST(StereoEyes, FrustaShiftedByTheEyeSeparation) {
  const auto eyes = quorvel::stereoEyes(1.0);
  // This is half the frustum height, about 0.0466, as the check of top shows. Half the width is
  // 4/3 of it, about 0.0622, and the eye shift moves the outer edge out by 0.0025: left of the
  // first eye is about -0.0647. The tolerance allows for rounding in tan and pi.
  const double wd2 = 0.1 * std::tan(25.0 * 3.14159265358979323846 / 180.0);
  EXPECT_NEAR(eyes[0].left, -4.0 / 3.0 * wd2 - 0.0025, 1e-12);
  EXPECT_NEAR(eyes[1].right, 4.0 / 3.0 * wd2 + 0.0025, 1e-12);
  EXPECT_NEAR(eyes[0].top, wd2, 1e-12);
  EXPECT_EQ(eyes[0].eye.x, -0.1);
  EXPECT_EQ(eyes[1].eye.x, 0.1);
  EXPECT_EQ(eyes[1].eye.z, -3.5);
}

}  // namespace
