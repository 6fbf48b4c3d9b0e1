/*
 * Builds a small labelled stack by setting every field directly, so that tests know each voxel,
 * label and figure without reading images or running the pipeline. The figures must agree with the
 * voxels set here, so a change to one means working out the other again.
 */
#include "labelled_stack_fixtures.h"

#include <sstream>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

namespace labelfix {

std::unique_ptr<SurfaceTesselation> makeLabelledStack(const QString& dir) {
  ensureQtApp();
  std::ostringstream quiet;
  quorvel::ScopedLogCapture capture(quiet);
  auto s = std::make_unique<SurfaceTesselation>(dir, 3, "s", 55, 50, 1.0, 1.0, 2);
  s->xsize = 7;
  s->ysize = 6;
  s->xrange = 5;
  s->yrange = 4;
  s->nslices = 3;
  s->classMap.reset(5, 4, 3, 0);
  s->greenLabels.reset(5, 4, 3, 0);
  s->blueLabels.reset(5, 4, 3, 0);
  s->voxelData.reset(5, 4, 3);

  // Green label 1 covers x 1 and 2; the blue voxel at x 3 touches it, giving both sides an
  // interface area of 1.
  s->classMap.at(1, 1, 1) = 2;
  s->classMap.at(2, 1, 1) = 10;
  s->classMap.at(3, 1, 1) = 3;
  s->greenLabels.at(1, 1, 1) = 1;
  s->greenLabels.at(2, 1, 1) = 1;
  s->greenLabels.at(3, 2, 1) = -2;
  s->blueLabels.at(3, 1, 1) = 1;
  s->blueLabels.at(1, 2, 1) = -2;

  s->greenLabelCount = 4;
  s->blueLabelCount = 3;
  s->labelCount = 4;
  s->labelColours = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  // 57 voxels carry no green label; their index sums are 114, 86 and 57.
  s->componentSizes = {57, 2, 0, 0};
  // Over all 60 voxels x sums to 120; the three with a green label take off 1 + 2 + 3, leaving
  // 114.
  s->greenCentroids = {{114, 86, 57}, {1, 1, 1}, {3, 2, 1}, {0, 0, 0}};
  s->greenInterfacing = {0, 1, 0, 0};
  s->greenInterfaceArea = {0, 1, 0, 0};
  s->blueInterfacing = {0, 1, 0};
  s->blueInterfaceArea = {0, 1, 0};
  s->GREENTHRESHOLD = 55;
  s->BLUETHRESHOLD = 50;
  return s;
}

}  // namespace labelfix
