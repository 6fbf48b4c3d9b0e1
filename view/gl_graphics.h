// GLGraphics: the program's three-dimensional OpenGL view window.
#pragma once

#include <QGLWidget>

class SurfaceTesselation;
class VoronoiGrid;

class GLGraphics : public QGLWidget {
  Q_OBJECT

 public:
  GLGraphics(const QGLFormat& format, QWidget* parent, VoronoiGrid* grid,
             SurfaceTesselation* surfaceTesselation);
  ~GLGraphics() override;

  // Both pointers are borrowed: the destructor deletes neither. surfaceTesselation may be null,
  // and drawTimeCourse then compiles an empty list instead of reading it.
  VoronoiGrid* grid = nullptr;
  SurfaceTesselation* surfaceTesselation = nullptr;

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
};
