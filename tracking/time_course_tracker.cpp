// The time-course tracker: links labelled objects of consecutive time steps.
#include "segmentation/surface_tesselation.h"

struct TimeCourseObject {};

void SurfaceTesselation::trackCells(int, int) {}

void SurfaceTesselation::releaseTimeCourseObjects() {
  qDeleteAll(timeCourseObjects);
  timeCourseObjects.clear();
}
