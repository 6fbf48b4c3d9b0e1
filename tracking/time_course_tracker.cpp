// The slot that runs the time-course tracker: asks for the data base and its
// sizes, then hands the answers to the tracker's free functions.
#include <QDir>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/time_course_object.h"
#include "tracking/time_course.h"
#include "tracking/tracking_commands.h"

using quorvel::endl;
using quorvel::logStream;

void quorvel::runTimeCourseTracker(SurfaceTesselation& st) {
  logStream() << "trackCells ..." << endl;
  // The tracker's own extents: a loaded stack's xrange, yrange and nslices
  // stay as they are, or every stack loop would run past its arrays.
  st.timeCourseXRange = quorvel::time_course::kTimeCourseExtent;
  st.timeCourseYRange = quorvel::time_course::kTimeCourseExtent;

  quorvel::Prompts& p = quorvel::prompts();
  quorvel::time_course::TrackingRequest request;
  request.baseDirectory = p.existingDirectory(
      &st, SurfaceTesselation::tr("Select time course data base directory"), QDir::currentPath());
  if (request.baseDirectory.isEmpty()) return;
  request.initialDirectory = p.existingDirectory(
      &st, SurfaceTesselation::tr("Select initial timestep directory"), QDir::currentPath());
  if (request.initialDirectory.isEmpty()) return;

  const std::optional<int> steps =
      p.integer(&st, SurfaceTesselation::tr("Parameter definition"),
                SurfaceTesselation::tr("Enter number of time steps:"), 0, 1, 1000, 1);
  if (!steps) return;
  st.NumberOfTimesteps = *steps;
  request.numberOfTimesteps = *steps;

  const std::optional<int> slices =
      p.integer(&st, SurfaceTesselation::tr("Parameter definition"),
                SurfaceTesselation::tr("Enter number of slices per timestep:"), 0, 1, 100, 1);
  if (!slices) return;
  st.timeCourseSlices = *slices;
  request.slicesPerTimestep = *slices;

  quorvel::time_course::trackTimeCourse(request, st.timeCourseObjects, logStream());
}
