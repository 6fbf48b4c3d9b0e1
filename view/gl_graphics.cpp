/*
 * Gives the view a black background, fits the viewport to the widget with a height of at least 1,
 * and clears colour and depth at each paint.
 */
#include "view/gl_graphics.h"

GLGraphics::GLGraphics(const QGLFormat& format, QWidget* parent, VoronoiGrid* grid_,
                       SurfaceTesselation* surfaceTesselation_)
    : QGLWidget(format, parent), grid(grid_), surfaceTesselation(surfaceTesselation_) {}

GLGraphics::~GLGraphics() = default;

void GLGraphics::initializeGL() { glClearColor(0.0f, 0.0f, 0.0f, 0.0f); }

void GLGraphics::resizeGL(int w, int h) { glViewport(0, 0, w, h > 0 ? h : 1); }

void GLGraphics::paintGL() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
