// The label-information file as the time-course tracker reads it: the input
// is "labelinfo_green.dat" of two time steps, then the tracker matches their
// objects and walks the chains.
#include <QDir>
#include <ostream>

#include "fuzz/fuzz_support.h"
#include "tracking/time_course.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  for (const char* step : {"t000", "t001"}) QDir(fuzz::scratchPath("")).mkpath(step);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* step : {"t000", "t001"})
    fuzz::writeInput(fuzz::scratchPath(QStringLiteral("%1/labelinfo_green.dat").arg(step)), data,
                     size);
  time_course::TrackingRequest request;
  request.baseDirectory = fuzz::scratchPath("");
  request.initialDirectory = fuzz::scratchPath("t000");
  request.numberOfTimesteps = 3;  // reads steps 0 and 1
  request.slicesPerTimestep = 1;
  QList<TimeCourseObject*> objects;
  std::ostream nowhere(nullptr);
  if (!time_course::trackTimeCourse(request, objects, nowhere)) fuzz::fail("the run was refused");
  time_course::releaseObjects(objects);
  return 0;
}
