// The threshold window.
#include "segmentation/interactive/control_win.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

// Lays out the threshold window at fixed positions and turns slider moves into displays of the
// stack. The threshold and slice slots store their value in a field and then call
// showThresholdedSlice, which reads all three fields; the result slider asks for its slice
// directly. Every display first passes followStack, which adapts the slider ranges to the current
// slice count and limits z. The button classifies, labels and measures the stack with the stored
// thresholds. Without a stack the slots still log their values but display nothing.
QSlider* makeSlider(QWidget* parent, int x, int y, int min, int max) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setGeometry(x, y, 160, 16);
  s->setRange(min, max);
  return s;
}

// The parent owns the label and deletes it, so callers may drop the returned pointer.
QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  return l;
}

QFrame* makeLine(QWidget* parent, int y) {
  auto* f = new QFrame(parent);
  f->setGeometry(20, y, 331, 16);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

}  // namespace

ControlWin::ControlWin(SurfaceTesselation* t)
    : QWidget(nullptr), tesselation(t), numberOfSlices(t ? t->getNumberOfSlices() : 0) {
  greenSlider = makeSlider(this, 190, 110, 0, 255);
  greenSlider->setValue(50);
  greenSlider->setTickInterval(1);
  blueSlider = makeSlider(this, 190, 70, 0, 255);
  blueSlider->setValue(50);
  blueSlider->setTickInterval(1);
  makeLabel(this, tr("z stack init"), 20, 20, 78, 23);
  makeLabel(this, tr("Threshold BLUE"), 20, 70, 132, 46);
  makeLine(this, 50);
  // A stack of no slices leaves the range 0 .. 0.
  const int lastSlice = std::max(0, numberOfSlices - 1);
  zSlider = makeSlider(this, 190, 20, 0, lastSlice);
  zSlider->setTickInterval(1);
  makeLabel(this, tr("Threshold GREEN"), 20, 100, 151, 61);
  makeLine(this, 140);
  setButton = new QPushButton(tr("set threshold"), this);
  setButton->setGeometry(20, 170, 121, 31);
  makeLabel(this, tr("z stack result"), 20, 230, 121, 23);
  makeLine(this, 200);
  resultSlider = makeSlider(this, 190, 230, 0, lastSlice);
  resize(376, 275);

  // The connections follow the ranges and start values, so setting those runs no slot while the
  // window is half built.
  connect(greenSlider, &QSlider::valueChanged, this, &ControlWin::displayThresholdGREEN);
  connect(blueSlider, &QSlider::valueChanged, this, &ControlWin::displayThresholdBLUE);
  connect(zSlider, &QSlider::valueChanged, this, &ControlWin::displayZ);
  connect(setButton, &QPushButton::clicked, this, &ControlWin::setThresholds);
  connect(resultSlider, &QSlider::valueChanged, this, &ControlWin::displayResult);

  currentZ = 1;
  greenValue = 55;
  blueValue = 50;
  // The first display limits the start slice too: in a stack of one slice, currentZ goes from 1 to
  // 0.
  showThresholdedSlice();
}

ControlWin::~ControlWin() = default;

int ControlWin::followStack(int z) {
  // Without a stack z comes back unlimited, which does no harm since the callers then display
  // nothing.
  if (!tesselation) return z;
  const int slices = tesselation->getNumberOfSlices();
  if (slices != numberOfSlices) {
    numberOfSlices = slices;
    const int lastSlice = std::max(0, numberOfSlices - 1);
    // The new range may move a slider's value; that is no user's choice.
    for (QSlider* s : {zSlider, resultSlider}) {
      // Shrinking from 30 slices to 10 moves a slider at 25 to 9; unblocked, that would run
      // displayZ or displayResult from inside a display. The blocker ends with each pass of the
      // loop.
      const QSignalBlocker quiet(s);
      s->setRange(0, lastSlice);
    }
  }
  // With 10 slices, 12 becomes 9 and -1 becomes 0.
  return std::clamp(z, 0, std::max(0, numberOfSlices - 1));
}

void ControlWin::showEvent(QShowEvent* event) {
  // Only the range update is wanted here, so the returned slice is ignored.
  followStack(0);
  QWidget::showEvent(event);
}

void ControlWin::showThresholdedSlice() {
  if (!tesselation) return;
  // The limited value is stored back, so the next threshold move starts from the slice really
  // shown.
  currentZ = followStack(currentZ);
  tesselation->displayThresholdedSlice(greenValue, blueValue, currentZ);
}

void ControlWin::displayThresholdGREEN(int v) {
  greenValue = v;
  logStream() << "Current threshold GREEN = " << greenValue << endl;
  logStream() << "Current threshold BLUE = " << blueValue << endl;
  showThresholdedSlice();
}

void ControlWin::displayThresholdBLUE(int v) {
  blueValue = v;
  logStream() << "Current threshold BLUE = " << blueValue << endl;
  logStream() << "Current threshold GREEN = " << greenValue << endl;
  showThresholdedSlice();
}

void ControlWin::displayZ(int v) {
  // Limiting comes before logging, so the log names the slice that is displayed.
  v = followStack(v);
  logStream() << "i=" << v << endl;
  currentZ = v;
  showThresholdedSlice();
}

void ControlWin::displayResult(int v) {
  // currentZ is left alone, so the thresholded view keeps its own slice.
  if (tesselation) tesselation->displayImageSlice(followStack(v));
}

void ControlWin::setThresholds() {
  logStream() << "Settings Thresholds GREEN=" << greenValue << " and BLUE=" << blueValue << endl;
  if (!tesselation) return;
  SurfaceTesselation& t = *tesselation;
  // These two are not restored below: saveDataManual prints them as the thresholds of its results
  // table.
  t.BLUETHRESHOLD = blueValue;
  t.GREENTHRESHOLD = greenValue;
  // The classification takes its thresholds from the construction values;
  // without them the window's values would never reach it. They are lent for
  // this run only, so a later batch run keeps the command line's.
  const int green = t.greenThreshold, blue = t.blueThreshold;
  t.greenThreshold = greenValue;
  t.blueThreshold = blueValue;
  t.applyThreshold("Histogram.ps");
  t.greenThreshold = green;
  t.blueThreshold = blue;
  // Measuring comes last because it reads the label volumes and their counts, and rewrites
  // touching green voxels in the class map.
  t.labelAndFilterComponents();
  t.measureSurfacesAndInterfaces();
}
