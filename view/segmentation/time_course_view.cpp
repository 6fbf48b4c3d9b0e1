#include "view/segmentation/time_course_view.h"

#include "platform/log.h"
#include "segmentation/time_course_object.h"
#include "view/core/gl_shapes.h"
#include "view/core/view_state.h"

namespace quorvel {

void drawTimeCourse(const QList<TimeCourseObject*>& objects, int xrange, int z, GlSink& sink,
                    std::ostream& log) {
  sink.color(1.0, 0.0, 0.0);
  sink.lineWidth(1.0);
  sink.begin(GlPrimitive::Lines);
  segmentEnds(sink, -0.5, 0.5, -0.1, 0.5, 0.5, -0.1);
  segmentEnds(sink, -0.5, 0.5, -0.1, -0.5, 0.5, 0.2);
  segmentEnds(sink, -0.5, 0.5, -0.1, -0.5, -0.5, -0.1);
  sink.end();
  if (xrange <= 0) return;  // no stack and no tracker run: nothing to place

  const double xr = xrange;
  auto place = [xr](const TimeCourseObject& o) {
    return Point3d{o.centerX / xr - 0.5, o.centerY / xr - 0.5, o.centerZ / (0.2 * xr) - 0.1};
  };
  const int count = objects.size();
  for (int i = 0; i < count; ++i) {
    const TimeCourseObject* o = objects[i];
    if (o == nullptr) continue;
    const bool selected = i == z;
    if (selected) {
      sink.lineWidth(3.0);
      log << endl << "zint = " << i << endl;
    }
    if (o->predecessor != nullptr) continue;  // drawn with its chain
    if (o->successor == nullptr) {
      sink.color(0.5, 0.0, 0.0);
      cross(sink, place(*o), 0.002);
      continue;
    }
    if (selected) {
      log << "InterfaceArea : ";
      if (o->interfacing) log << o->interfaceArea << " ";
    }
    // Follow the links themselves: a second tracker run appends objects whose
    // running numbers restart at 0, so numbers are no list positions. A chain
    // has at most one object per list entry, which also stops a bad cycle.
    const TimeCourseObject* a = o;
    for (int guard = 0; a->successor != nullptr && guard < count; ++guard) {
      const TimeCourseObject* b = a->successor;
      if (b->interfacing) {
        sink.lineWidth(2.0);
        sink.color(0.6, 0.6, 1.0);
        if (selected) log << b->interfaceArea << " ";
      } else {
        sink.lineWidth(1.0);
        sink.color(0.0, 0.8, 0.0);
      }
      if (selected) {
        sink.lineWidth(4.0);
        if (b->interfacing)
          sink.color(1.0, 1.0, 1.0);
        else
          sink.color(0.0, 0.9, 0.0);
      }
      segment(sink, place(*a), place(*b));
      a = b;
    }
    if (selected) log << endl;
  }
}

}  // namespace quorvel
