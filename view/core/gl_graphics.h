// view/core: the GL sink, view state, shared shapes and GLGraphics, which compiles the pictures.
// May use platform/; GLGraphics also uses the data and pictures of segmentation, tracking, grid.
//
// GLGraphics: the program's three-dimensional OpenGL view. It holds the view
// state (camera, zint, flags, the four display lists) and replays the lists
// every frame; each picture is compiled by one virtual display-list builder,
// and the main window's commands rebuild lists and repaint. The drawing and
// the state changes are plain functions elsewhere in view/; these methods make
// the view's own context current, compile through the immediate sink and
// manage list lifetimes.
#pragma once

#include <QGLWidget>
#include <QString>
#include <functional>

#include "view/core/view_state.h"

class SurfaceTesselation;
class VoronoiGrid;

namespace quorvel {
class GlSink;
}

class GLGraphics : public QGLWidget, public quorvel::GLViewState {
  Q_OBJECT

 public:
  GLGraphics(const QGLFormat& format, QWidget* parent, VoronoiGrid* grid,
             SurfaceTesselation* surfaceTesselation);
  ~GLGraphics() override;

  // Neighbour index inspected by the grid surface view, shared by all views;
  // only sweepslot writes it.
  static int zintnb;

  // ----- commands -----
  void updateSurfaceAndTracks(int track);
  void showTimeCourse(int z);
  void showCornerOrderingTest();
  void sweepslot(int value);
  void drawVoronoi();
  void showSurfaceDebug();
  void showMicroscopyData();
  void showVoronoiSurfaceFV(int z);
  void showVoronoiGridOld(int a);
  void drawRG(int a);
  void drawVoronoiStereo();
  void redraw1();
  void redraw2();
  void redraw3();
  void toggleCenterOnly();
  void saveImage(QString base, int frame);
  void drawStereoPair();
  void writeMyFile();
  // Commands whose pictures come from the grid views.
  void drawtesselation_voronoi(int z);
  void showElementGrid(int element, bool surfaceView);
  void changeplane(int plane);
  void drawtetragrid(int z, int t);
  // Asks for an image and fills middleSlice (xsize x ysize RGB bytes) from
  // "A_red10.png" of the working directory.
  void loadImageMiddleSlice();
  // 420 screenshots "Vemblor_large000.png" .. "Vemblor_large419.png": a depth
  // sweep of zint, a full turn about x, then a turn about z while the surface
  // fades in.
  void sweepScreenshots();
  void timeSweep();

  // ----- toggles (the main window's slots of the same names call them) -----
  void toggleSurfaceFilling();
  void toggleLighting();
  void toggleBlending();
  void toggleClipPlane0On();
  void toggleClipPlane1On();
  void toggleClipPlane2On();
  void toggleClipPlaneFix();
  void toggleMoveClipPlane();
  void toggleVolumewire();
  void toggleNeighbors();
  void toggleSurfwire();
  void toggleVertices();
  void selectionTool();
  void toggleDrawSurface();
  void toggleDrawTracks();
  void toggleDrawAllTracks();
  void setcheckstatus_wholegrid();
  void setcheckstatus_gridlayer();
  void setcheckstatus_membrane();
  void toggleInnerSurfFilled();
  void toggleExtracellularGrid();
  void toggletimespace();
  void toggleFVdisplay();
  void renderTetraOn();
  void renderVoronoiOn();
  void togglegridon();
  void togglesurfon();

  // ----- GL set-up variants -----
  void setupLighting();
  void initLighting1();
  void initLighting2();
  void enableBlending();
  void initLighting3();

  // Depth-orders the triangles of the surface views: sorts ids and keys by
  // ascending key, equal keys in their given order; returns n.
  static int sortByValue(int* ids, double* keys, int n);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 public:
  // The frame; public because commands (and tests) repaint by calling paintGL.
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;

  // ----- display-list builders, in their fixed order -----
  // Each compiles one new list in this view's context and returns its id; it
  // changes no list field and does not repaint.
  virtual GLuint drawTetraListRed(int e);
  virtual GLuint drawEdgeListAngles(int e);
  virtual GLuint drawTetraListBlue(int e);
  virtual GLuint drawEdgeList(int e);
  virtual GLuint drawVoronoiexeDomain(int e);
  virtual GLuint drawVoronoiexeQHULL(int e);
  virtual GLuint drawGridPoints();
  virtual GLuint drawVoronoiAndTetra(int tetra);
  virtual GLuint drawtetragridDL(int z, int t);
  virtual GLuint XdrawVoronoisurfexe(int e);
  virtual GLuint drawVoronoiexeAll(int e);
  virtual GLuint drawVoronoiexe(int e);
  virtual GLuint drawsurfVoronoiexe(int e);
  virtual GLuint drawOuterVoronoiVertexCrosses();
  virtual GLuint drawVoronoiVertexCrosses();
  virtual GLuint drawVoronoiListOld(int e);
  virtual GLuint drawGridAndMarkerPoints();
  virtual GLuint drawsurfpoints();
  virtual GLuint drawvoronoibg();
  virtual GLuint drawPointCloudBlue(const double* values);
  virtual GLuint drawPointCloudRed(const double* values);
  virtual GLuint drawVoronoiSurfaceFV(int z);
  virtual GLuint drawVoronoiGridOld(int e);
  virtual GLuint drawSurfaceVertexCrosses();
  virtual GLuint drawtetrawiregrid();
  virtual GLuint drawWireGrids(int element);
  virtual GLuint drawSurfaceDebug(int index);
  virtual GLuint drawtesselationNormalized();
  virtual GLuint drawtesselation(int index);
  virtual GLuint drawtesselation_voronoiDL(int z);
  virtual GLuint drawtesselation_voronoi_fillsurface(int z);
  virtual GLuint drawMicroscopyDataDL(int index);
  virtual GLuint drawTestTriangle();
  virtual GLuint drawSelectionTool(quorvel::Point3d position);
  virtual GLuint drawVoronoiexeSurfaces();
  virtual GLuint drawCornerOrderingTest();
  virtual GLuint drawCellTracks(int selected);
  virtual GLuint drawTimeCourse(int z);

  // Plane section through the tetrahedron ring (not virtual).
  GLuint drawPlaneSection(int plane);

 private:
  // Compiles draw() into a new list of this view's context and returns its id.
  GLuint compileList(const std::function<void(quorvel::GlSink&)>& draw);
  // Stores id in field, deleting the list it replaces (in this context).
  void replaceList(quorvel::ListId& field, GLuint id);
  // Deletes the list of field, if any, and sets it to 0.
  void deleteList(quorvel::ListId& field);
  // paintGL, then updateGL (which paints once more and swaps).
  void repaintView();
  // Stores id in mainList (deleting the list it replaces) and repaints.
  void showInMainList(GLuint id);
};
