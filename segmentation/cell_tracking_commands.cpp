// SurfaceTesselation's tracking commands: they hand the object to the
// installed CellTracking, and release the tracker's objects.
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/time_course_object.h"

namespace {

// Logs a line when no tracking is installed; the commands below then do nothing instead of calling
// through a null pointer.
bool trackingInstalled(const quorvel::CellTracking* tracking) {
  if (!tracking) quorvel::logStream() << "cell tracking is not available" << quorvel::endl;
  return tracking != nullptr;
}

}  // namespace

// Both ints are ignored; the tracker gets the object alone.
void SurfaceTesselation::trackCells(int, int) {
  if (trackingInstalled(cellTracking)) cellTracking->trackCells(*this);
}

void SurfaceTesselation::readCellTracks() {
  if (trackingInstalled(cellTracking)) cellTracking->readCellTracks(*this);
}

void SurfaceTesselation::analyzeCellTracks(int maxTrackNo, int numOfTimesteps, int numOfTracks) {
  if (trackingInstalled(cellTracking))
    cellTracking->analyzeCellTracks(*this, maxTrackNo, numOfTimesteps, numOfTracks);
}

void SurfaceTesselation::releaseTimeCourseObjects() {
  // qDeleteAll frees the objects but leaves their pointers in the container; without clear a
  // second call would delete them again.
  qDeleteAll(timeCourseObjects);
  timeCourseObjects.clear();
}
