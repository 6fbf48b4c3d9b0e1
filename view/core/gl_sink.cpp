/*
 * Carries out drawing calls in two ways: one sink passes each call straight to OpenGL, the other
 * stores it in memory. The recording sink mimics GL's current state: a vertex takes a copy of the
 * colour and normal in force when it arrives, and a primitive takes the line width and point size
 * in force when it begins. Calls in a wrong order are counted rather than stopped, so a recording
 * can go on and be checked afterwards.
 */
#include "view/core/gl_sink.h"

#include <qopengl.h>

namespace quorvel {

// The cast needs no lookup table because the GlPrimitive values equal the GL enums.
void ImmediateGlSink::begin(GlPrimitive primitive) { glBegin(static_cast<GLenum>(primitive)); }
void ImmediateGlSink::end() { glEnd(); }
void ImmediateGlSink::vertex(double x, double y, double z) { glVertex3d(x, y, z); }
void ImmediateGlSink::normal(double x, double y, double z) { glNormal3d(x, y, z); }
void ImmediateGlSink::color(double r, double g, double b) { glColor3d(r, g, b); }
void ImmediateGlSink::color(double r, double g, double b, double a) { glColor4d(r, g, b, a); }
void ImmediateGlSink::colorBytes(unsigned char r, unsigned char g, unsigned char b,
                                 unsigned char a) {
  glColor4ub(r, g, b, a);
}
void ImmediateGlSink::lineWidth(double width) { glLineWidth(static_cast<GLfloat>(width)); }
void ImmediateGlSink::pointSize(double size) { glPointSize(static_cast<GLfloat>(size)); }

void RecordingGlSink::begin(GlPrimitive primitive) {
  // A nested begin is counted but still starts a new primitive, which receives the vertices that
  // follow; a single end then closes the recording.
  if (open_) ++misuse_;
  open_ = true;
  RecordedPrimitive p;
  p.primitive = primitive;
  p.lineWidth = lineWidth_;
  p.pointSize = pointSize_;
  primitives_.push_back(p);
}

void RecordingGlSink::end() {
  if (!open_) {
    ++misuse_;
    return;
  }
  open_ = false;
  // open_ is set only in begin, which also pushes a primitive, so back() has an element to return
  // here.
  const RecordedPrimitive& p = primitives_.back();
  if (p.primitive == GlPrimitive::Lines && p.vertices.size() % 2 != 0) ++misuse_;
}

void RecordingGlSink::vertex(double x, double y, double z) {
  if (!open_) {
    ++misuse_;
    return;
  }
  RecordedVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  v.color = color_;
  v.nx = nx_;
  v.ny = ny_;
  v.nz = nz_;
  primitives_.back().vertices.push_back(v);
}

void RecordingGlSink::normal(double x, double y, double z) {
  nx_ = x;
  ny_ = y;
  nz_ = z;
}

void RecordingGlSink::color(double r, double g, double b) { color(r, g, b, 1.0); }

void RecordingGlSink::color(double r, double g, double b, double a) {
  color_.r = r;
  color_.g = g;
  color_.b = b;
  color_.a = a;
}

void RecordingGlSink::colorBytes(unsigned char r, unsigned char g, unsigned char b,
                                 unsigned char a) {
  // Scales bytes to the 0 to 1 range of the other colour calls: 255 becomes 1.0 and 51 becomes
  // 0.2.
  color(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

void RecordingGlSink::lineWidth(double width) {
  if (open_) ++misuse_;
  lineWidth_ = width;
}

void RecordingGlSink::pointSize(double size) {
  if (open_) ++misuse_;
  pointSize_ = size;
}

std::vector<RecordedSegment> RecordingGlSink::segments() const {
  std::vector<RecordedSegment> out;
  for (const RecordedPrimitive& p : primitives_) {
    if (p.primitive != GlPrimitive::Lines) continue;
    // Testing i + 1 avoids the unsigned wrap that size() - 1 would give for an empty primitive. Of
    // five vertices, two segments result and the fifth is dropped.
    for (size_t i = 0; i + 1 < p.vertices.size(); i += 2) {
      RecordedSegment s;
      s.a = p.vertices[i];
      s.b = p.vertices[i + 1];
      s.lineWidth = p.lineWidth;
      out.push_back(s);
    }
  }
  return out;
}

std::vector<RecordedPrimitive> RecordingGlSink::primitivesOf(GlPrimitive kind) const {
  std::vector<RecordedPrimitive> out;
  for (const RecordedPrimitive& p : primitives_)
    if (p.primitive == kind) out.push_back(p);
  return out;
}

}  // namespace quorvel
