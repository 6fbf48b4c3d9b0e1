// The picture of the time-course objects: every chain of objects as lines
// (wider and brighter for the chain started by the selected object, blue for
// interfacing objects) and every unlinked object as a dark red cross, drawn
// through a GlSink; the selected object's interface areas go to the log. It
// reads the records and never writes them.
#pragma once

#include <QList>
#include <ostream>

#include "view/core/gl_sink.h"

struct TimeCourseObject;

namespace quorvel {

// Red corner lines, then the objects placed at (cx/xrange - 0.5,
// cy/xrange - 0.5, cz/(0.2 xrange) - 0.1); object z is the selected one.
// xrange is the tracker's extent (timeCourseXRange), not a loaded stack's.
// Nothing but the corner lines when xrange is not positive.
void drawTimeCourse(const QList<TimeCourseObject*>& objects, int xrange, int z, GlSink& sink,
                    std::ostream& log);

}  // namespace quorvel
