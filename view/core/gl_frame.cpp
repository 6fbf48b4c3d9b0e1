/*
 * Records drawing code into OpenGL display lists and sets the perspective projection.
 */
#include "view/core/gl_frame.h"

#include <qopengl.h>

#include "view/core/gl_sink.h"

namespace quorvel {

unsigned compileDisplayList(const std::function<void(GlSink&)>& draw) {
  const GLuint id = glGenLists(1);
  glNewList(id, GL_COMPILE);
  ImmediateGlSink sink;
  draw(sink);
  glEndList();
  return id;
}

void setViewFrustum(int w, int h) {
  if (h <= 0) h = 1;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double aspect = static_cast<double>(w) / h;
  // A view of 800 x 400 pixels has aspect 2, so the near plane spans -2 to 2.
  glFrustum(-aspect, aspect, -1.0, 1.0, 4.0, 15.0);
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace quorvel
