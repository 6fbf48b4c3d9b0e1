// GLViewState: the plain state of the three-dimensional view (camera, zint,
// display flags, mouse, clip-plane switches, list ids), and the pure functions
// the view's handlers apply to it. Nothing here touches GL or a widget, so
// tests drive the camera, the mouse, the wheel and the keys directly.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <ostream>
#include <vector>

class SurfaceTesselation;
class VoronoiGrid;

namespace quorvel {

struct Point3d {
  double x = 0.0, y = 0.0, z = 0.0;
};

struct Colour3 {
  double r = 0.0, g = 0.0, b = 0.0;
};

// GL display-list id; 0 is "no list".
using ListId = unsigned int;

// Colour i of the view's colour table: red, green, blue, cyan, yellow,
// magenta, repeated.
std::array<Colour3, 20> defaultColourTable();

// The view's fields, in their declaration order. GLGraphics inherits them.
struct GLViewState {
  double rotX = 0.0, rotY = 0.0, rotZ = 0.0;
  int viewIndex = 0;
  std::array<Colour3, 20> colorTable = defaultColourTable();
  QPoint lastMousePos{0, 0};
  ListId mainList = 0;
  ListId stereoList = 0;
  ListId secondList = 0;
  ListId crosshairList = 0;
  double zoom = 1.0;
  bool surfaceOn = false;
  bool timespace = false;
  bool centeronly = false;
  bool extracellularGrid = false;
  bool drawNeighbors = false;
  bool noListsYet = true;
  bool disf = false;
  double panX = 0.0;
  bool tetraOn = false;
  bool voronoiOn = true;
  bool surfwire = true;
  bool volumewire = false;
  bool verticesOn = true;
  bool drawgridlayer = false;
  bool drawwholegrid = false;
  bool drawsurface = false;
  double zdouble = 0.0;
  int currentTimepoint = 0;
  int zint = 0;
  int timepoint = 0;
  VoronoiGrid* grid = nullptr;                       // not owned
  SurfaceTesselation* surfaceTesselation = nullptr;  // not owned
  double transparency = 0.0;
  bool clipPlane0On = false, clipPlane1On = false, clipPlane2On = false;
  bool clipPlaneFix = false;
  bool FillSurface = false;
  bool lighting = true;
  bool blending = false;
  bool moveClipPlane = false;
  bool skipInitialLists = true;
  int xsize = 0, ysize = 0;
  std::vector<unsigned char> middleSlice;  // xsize * ysize * 3 RGB bytes
  Point3d crosshairPos;
  bool selectionToolOn = false;
  bool dataRenderingOn = false;
  bool ScanPlane = true;
  Point3d tesselationCentre;
  bool showSurface = true;
  bool showTracks = true;
  bool showAllTracks = true;
};

// Depth of the camera: zint/1000 (integer division, toward zero) - 10.
double cameraDepth(int zint);

// Mouse buttons held during an event.
struct MouseButtons {
  bool left = false, right = false, middle = false;
};

// What a mouse move asks the widget to do after the state changed.
struct MouseMoveOutcome {
  bool repaint = false;        // updateGL
  bool moveCrosshair = false;  // drawtesselation_voronoi(0)
};

// A move to (x, y) in a view of width x height pixels with the given buttons.
MouseMoveOutcome applyMouseMove(GLViewState& s, int x, int y, int width, int height,
                                MouseButtons buttons);

// A double click: writes its lines and flips ScanPlane for the right button.
void applyDoubleClick(GLViewState& s, MouseButtons buttons, std::ostream& log);

// The wheel: zint + 1 for a negative delta, zint - 1 otherwise.
void applyWheelStep(GLViewState& s, int delta);

// Keys X and Z pan by -1 and +1 and write the new panX; true when panX changed.
enum class ViewKey { X, Z, Other };
bool applyKey(GLViewState& s, ViewKey key, std::ostream& log);

// One clip plane of the frame: its equation and whether it is enabled.
struct ClipPlane {
  std::array<double, 4> equation{{0.0, 0.0, 0.0, 0.0}};
  bool on = false;
};

// The three planes given before the rotations (view-fixed) when clipPlaneFix,
// or after the object transform (object-fixed) otherwise.
std::array<ClipPlane, 3> clipPlanes(const GLViewState& s);

// base + the frame number padded to three digits + ".png".
QString screenshotFileName(const QString& base, int frame);

// One eye of the stereo pair.
struct StereoEye {
  double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
  Point3d eye;
};
// The two eyes (first: back right, second: back left) for a zoom.
std::array<StereoEye, 2> stereoEyes(double zoom);

}  // namespace quorvel
