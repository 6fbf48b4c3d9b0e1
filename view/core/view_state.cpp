/*
 * Turns input events and the view's state into new state and into the numbers a frame is drawn
 * with. The event handlers change the GLViewState they are given, and those for moves and keys
 * return what the caller needs to react to; the remaining functions only compute. The wheel steps
 * zint, which in turn can shift the third clip plane.
 */
#include "view/core/view_state.h"

#include <cmath>

#include "platform/log.h"

namespace quorvel {

std::array<Colour3, 20> defaultColourTable() {
  static const Colour3 six[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}};
  std::array<Colour3, 20> table;
  for (int i = 0; i < 20; ++i) table[i] = six[i % 6];
  return table;
}

// The division drops the remainder, so the depth moves in whole units: 2500 gives -8, and
// everything from -999 to 999 gives -10.
double cameraDepth(int zint) { return static_cast<double>(zint / 1000 - 10); }

MouseMoveOutcome applyMouseMove(GLViewState& s, int x, int y, int width, int height,
                                MouseButtons buttons) {
  // A view receiving moves has a size; guard the division all the same.
  const double dx = static_cast<double>(x - s.lastMousePos.x()) / (width > 0 ? width : 1);
  const double dy = static_cast<double>(y - s.lastMousePos.y()) / (height > 0 ? height : 1);
  MouseMoveOutcome out;
  // dx and dy are fractions of the view size: 50 pixels across a width of 200 is 0.25, which turns
  // rotY by 45 degrees or adds 0.5 to zoom. With several buttons held, left wins over right and
  // right over middle.
  if (buttons.left) {
    s.rotX += 180.0 * dy;
    s.rotY += 180.0 * dx;
    out.repaint = true;
  } else if (buttons.right && !s.selectionToolOn) {
    s.zoom += 2.0 * dx;
    out.repaint = true;
  } else if (buttons.middle) {
    s.panX += dx;
    out.repaint = true;
  }
  // Stored even when no button is held, so the next drag starts from the pointer's latest position
  // instead of jumping.
  s.lastMousePos = QPoint(x, y);
  // Stands outside the chain above, so holding left and right with the selection tool on both
  // rotates the view and moves the crosshair.
  if (s.selectionToolOn && buttons.right) {
    s.crosshairPos.x += dx;
    s.crosshairPos.y += dy;
    out.moveCrosshair = true;
  }
  return out;
}

void applyDoubleClick(GLViewState& s, MouseButtons buttons, std::ostream& log) {
  log << "doubleclick ..." << endl;
  if (buttons.right) {
    s.ScanPlane = !s.ScanPlane;
    log << "ScanPlane=" << (s.ScanPlane ? 1 : 0) << endl;
  } else if (buttons.left) {
    log << "left" << endl;
  } else {
    log << "middle" << endl;
  }
}

void applyWheelStep(GLViewState& s, int delta) {
  if (delta < 0)
    s.zint += 1;
  else
    s.zint -= 1;
}

bool applyKey(GLViewState& s, ViewKey key, std::ostream& log) {
  log << "keyevent ..." << endl;
  if (key == ViewKey::X) {
    s.panX -= 1.0;
  } else if (key == ViewKey::Z) {
    s.panX += 1.0;
  } else {
    return false;
  }
  log << s.panX << endl;
  return true;
}

std::array<ClipPlane, 3> clipPlanes(const GLViewState& s) {
  std::array<ClipPlane, 3> planes;
  planes[0].equation = {{1.0, 0.0, 0.0, 0.0}};
  planes[1].equation = {{0.0, 1.0, 0.0, 0.0}};
  planes[2].equation = {{0.0, 0.0, 1.0, 0.0}};
  // Dividing by 100.0 keeps the fraction: zint 250 gives an offset of 2.5, which puts the plane at
  // z = -2.5.
  if (!s.clipPlaneFix && s.moveClipPlane) planes[2].equation[3] = s.zint / 100.0;
  planes[0].on = s.clipPlane0On;
  planes[1].on = s.clipPlane1On;
  planes[2].on = s.clipPlane2On;
  return planes;
}

QString screenshotFileName(const QString& base, int frame) {
  QString name = base;
  // Frame 7 becomes 007 and 42 becomes 042; from 100 on the number is written as it is, so 1234
  // keeps its four digits.
  if (frame < 10)
    name += QStringLiteral("00");
  else if (frame <= 99)
    name += QStringLiteral("0");
  return name + QString::number(frame) + QStringLiteral(".png");
}

std::array<StereoEye, 2> stereoEyes(double zoom) {
  const double pi = 3.14159265358979323846;
  // Half the window height, from a half angle of 25 * zoom degrees: zoom 1 gives 0.1 * tan(25°),
  // about 0.0466. It is positive for a zoom above 0 and below 3.6, where the angle reaches 90
  // degrees.
  const double wd2 = 0.1 * std::tan(0.5 * 50.0 * zoom * pi / 180.0);
  const double aspect = 4.0 / 3.0;
  const double shift = 0.0025;
  std::array<StereoEye, 2> eyes;
  // The shift moves both edges together, so each eye's window keeps the width 2 * aspect * wd2.
  eyes[0].left = -aspect * wd2 - shift;
  eyes[0].right = aspect * wd2 - shift;
  eyes[0].eye = {-0.1, 0.0, -3.5};
  eyes[1].left = -aspect * wd2 + shift;
  eyes[1].right = aspect * wd2 + shift;
  eyes[1].eye = {0.1, 0.0, -3.5};
  for (StereoEye& e : eyes) {
    e.bottom = -wd2;
    e.top = wd2;
  }
  return eyes;
}

}  // namespace quorvel
