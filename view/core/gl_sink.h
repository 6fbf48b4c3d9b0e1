// GlSink: what a display-list builder draws through. The immediate sink
// forwards every call to OpenGL (inside a list being compiled); the recording
// sink keeps the primitives with their vertices, colours, normals, widths and
// point sizes so tests can check a picture without a GL context.
#pragma once

#include <vector>

namespace quorvel {

// The primitive kinds the builders use; values are the GL enums.
enum class GlPrimitive : unsigned {
  Points = 0x0000,
  Lines = 0x0001,
  LineLoop = 0x0002,
  LineStrip = 0x0003,
  Triangles = 0x0004,
  Polygon = 0x0009,
};

class GlSink {
 public:
  virtual ~GlSink() = default;
  virtual void begin(GlPrimitive primitive) = 0;
  virtual void end() = 0;
  virtual void vertex(double x, double y, double z) = 0;
  virtual void normal(double x, double y, double z) = 0;
  virtual void color(double r, double g, double b) = 0;
  virtual void color(double r, double g, double b, double a) = 0;
  // Colour from bytes (0..255), as glColor4ub.
  virtual void colorBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a) = 0;
  // Widths and sizes may only change outside begin/end.
  virtual void lineWidth(double width) = 0;
  virtual void pointSize(double size) = 0;
};

// Forwards to the GL context that is current.
class ImmediateGlSink : public GlSink {
 public:
  void begin(GlPrimitive primitive) override;
  void end() override;
  void vertex(double x, double y, double z) override;
  void normal(double x, double y, double z) override;
  void color(double r, double g, double b) override;
  void color(double r, double g, double b, double a) override;
  void colorBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
  void lineWidth(double width) override;
  void pointSize(double size) override;
};

struct RecordedColor {
  double r = 1.0, g = 1.0, b = 1.0, a = 1.0;
  bool operator==(const RecordedColor& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
};

struct RecordedVertex {
  double x = 0.0, y = 0.0, z = 0.0;
  RecordedColor color;
  double nx = 0.0, ny = 0.0, nz = 1.0;
};

struct RecordedPrimitive {
  GlPrimitive primitive = GlPrimitive::Points;
  std::vector<RecordedVertex> vertices;
  double lineWidth = 1.0;
  double pointSize = 1.0;
};

// One line segment of a Lines primitive, flattened for tests.
struct RecordedSegment {
  RecordedVertex a, b;
  double lineWidth = 1.0;
};

// Keeps what was drawn; the current colour, normal, width and size start at
// GL's defaults (white, (0, 0, 1), 1, 1).
class RecordingGlSink : public GlSink {
 public:
  void begin(GlPrimitive primitive) override;
  void end() override;
  void vertex(double x, double y, double z) override;
  void normal(double x, double y, double z) override;
  void color(double r, double g, double b) override;
  void color(double r, double g, double b, double a) override;
  void colorBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
  void lineWidth(double width) override;
  void pointSize(double size) override;

  const std::vector<RecordedPrimitive>& primitives() const { return primitives_; }
  // Every segment of the Lines primitives, in drawing order.
  std::vector<RecordedSegment> segments() const;
  // Primitives of one kind, in drawing order.
  std::vector<RecordedPrimitive> primitivesOf(GlPrimitive kind) const;
  // Calls GL would reject: nested begin, end without begin, a width or size
  // change inside begin/end, a vertex outside begin/end, a Lines primitive
  // with an odd vertex count; and a begin left open.
  int misuseCount() const { return misuse_ + (open_ ? 1 : 0); }

 private:
  std::vector<RecordedPrimitive> primitives_;
  RecordedColor color_;
  double nx_ = 0.0, ny_ = 0.0, nz_ = 1.0;
  double lineWidth_ = 1.0;
  double pointSize_ = 1.0;
  bool open_ = false;
  int misuse_ = 0;
};

}  // namespace quorvel
