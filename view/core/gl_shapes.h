// The small shapes every picture draws through a GlSink: segments, either as
// their own Lines primitive or as a vertex pair inside an open one, axis
// crosses, and a primitive begun only when its first vertex comes. Points are
// anything with x, y and z members.
#pragma once

#include "view/core/gl_sink.h"

namespace quorvel {

// The two ends of one segment, inside a Lines primitive already begun.
inline void segmentEnds(GlSink& sink, double x0, double y0, double z0, double x1, double y1,
                        double z1) {
  sink.vertex(x0, y0, z0);
  sink.vertex(x1, y1, z1);
}

template <class A, class B>
void segmentEnds(GlSink& sink, const A& a, const B& b) {
  segmentEnds(sink, a.x, a.y, a.z, b.x, b.y, b.z);
}

// One segment as its own Lines primitive: widths may change between segments.
inline void segment(GlSink& sink, double x0, double y0, double z0, double x1, double y1,
                    double z1) {
  sink.begin(GlPrimitive::Lines);
  segmentEnds(sink, x0, y0, z0, x1, y1, z1);
  sink.end();
}

template <class A, class B>
void segment(GlSink& sink, const A& a, const B& b) {
  segment(sink, a.x, a.y, a.z, b.x, b.y, b.z);
}

// The order of a cross's three segments.
enum class CrossOrder { XYZ, XZY };

// A cross of half-size h at P as one Lines primitive: the segments
// P +- (h, 0, 0), P +- (0, h, 0), P +- (0, 0, h), the last two swapped for XZY.
inline void cross(GlSink& sink, double x, double y, double z, double h,
                  CrossOrder order = CrossOrder::XYZ) {
  sink.begin(GlPrimitive::Lines);
  segmentEnds(sink, x - h, y, z, x + h, y, z);
  if (order == CrossOrder::XZY) segmentEnds(sink, x, y, z - h, x, y, z + h);
  segmentEnds(sink, x, y - h, z, x, y + h, z);
  if (order == CrossOrder::XYZ) segmentEnds(sink, x, y, z - h, x, y, z + h);
  sink.end();
}

template <class P>
void cross(GlSink& sink, const P& p, double h, CrossOrder order = CrossOrder::XYZ) {
  cross(sink, p.x, p.y, p.z, h, order);
}

// A primitive begun at its first vertex, so that no vertex draws no
// primitive at all.
class PrimitiveOnDemand {
 public:
  PrimitiveOnDemand(GlSink& sink, GlPrimitive kind) : sink_(sink), kind_(kind) {}

  // Begins the primitive unless it is begun; for a vertex drawn through the
  // sink itself.
  void open() {
    if (!begun_) sink_.begin(kind_);
    begun_ = true;
  }

  void vertex(double x, double y, double z) {
    open();
    sink_.vertex(x, y, z);
  }

  template <class P>
  void vertex(const P& p) {
    vertex(p.x, p.y, p.z);
  }

  // Ends the primitive if it was begun.
  void finish() {
    if (begun_) sink_.end();
    begun_ = false;
  }

 private:
  GlSink& sink_;
  GlPrimitive kind_;
  bool begun_ = false;
};

}  // namespace quorvel
