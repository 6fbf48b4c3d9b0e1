// Light, material and blending state of the view. The frame sets the fixed
// state of setupLighting; the variants are kept for experiments.
#include "view/core/gl_graphics.h"

namespace {
void setLight(GLenum pname, float a, float b, float c, float d) {
  const GLfloat v[4] = {a, b, c, d};
  glLightfv(GL_LIGHT0, pname, v);
}
void setFrontMaterial(GLenum pname, float a, float b, float c, float d) {
  const GLfloat v[4] = {a, b, c, d};
  glMaterialfv(GL_FRONT, pname, v);
}
// Normals rescaled, a black clear colour, smooth shading, and colours that
// drive the ambient and diffuse material of `face` over a white front material.
void colourDrivenMaterial(GLenum face) {
  glEnable(GL_NORMALIZE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glColorMaterial(face, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  setFrontMaterial(GL_SPECULAR, 1, 1, 1, 1);
  setFrontMaterial(GL_DIFFUSE, 1, 1, 1, 1);
  setFrontMaterial(GL_AMBIENT, 1, 1, 1, 1);
}
}  // namespace

void GLGraphics::setupLighting() {
  makeCurrent();
  colourDrivenMaterial(GL_FRONT_AND_BACK);
  // 150 is asked for, but GL rejects shininess above 128 (GL_INVALID_VALUE on
  // every frame); the lists replay unlit, so the largest legal value serves.
  glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
  setLight(GL_SPECULAR, 1, 1, 1, 1);
  setLight(GL_POSITION, -5, 5, 5, 1);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
}

void GLGraphics::initLighting1() {
  makeCurrent();
  glEnable(GL_NORMALIZE);
  setLight(GL_POSITION, 0, 0, 10, 1);
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  setFrontMaterial(GL_AMBIENT, 1, 1, 1, 1);
  setFrontMaterial(GL_SPECULAR, 1, 1, 1, 1);
  glMaterialf(GL_FRONT, GL_SHININESS, 50.0f);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearAccum(0.0f, 0.0f, 0.0f, 0.0f);
}

void GLGraphics::initLighting2() {
  makeCurrent();
  colourDrivenMaterial(GL_FRONT);
  glMaterialf(GL_FRONT, GL_SHININESS, 50.0f);
  setLight(GL_POSITION, -10, 10, 10, 1);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
}

void GLGraphics::enableBlending() {
  makeCurrent();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void GLGraphics::initLighting3() {
  makeCurrent();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glShadeModel(GL_SMOOTH);
  setLight(GL_AMBIENT, 1, 1, 1, 1);
  setLight(GL_DIFFUSE, 1, 1, 1, 1);
  setLight(GL_SPECULAR, 1, 1, 1, 1);
  setLight(GL_POSITION, -10, 10, 10, 1);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}
