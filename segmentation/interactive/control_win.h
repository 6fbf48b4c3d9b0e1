// A small top-level window for trying thresholds on a loaded stack: sliders
// pick the slice and the green and blue thresholds and show the slice coloured
// by them at once; a button classifies and measures the stack with them, and
// a last slider shows the classified slices.
#pragma once

#include <QWidget>

class QPushButton;
class QSlider;
class SurfaceTesselation;

class ControlWin : public QWidget {
  Q_OBJECT

 public:
  // The stack is not owned and must outlive the window; it is read on every
  // display. The slice sliders follow the stack loaded: a slot that finds
  // another slice count first narrows or widens them, and no display goes
  // past the last slice.
  explicit ControlWin(SurfaceTesselation* tesselation);
  ~ControlWin() override;

 public slots:
  void displayThresholdGREEN(int v);
  void displayThresholdBLUE(int v);
  void displayZ(int v);
  void setThresholds();
  void displayResult(int v);

 public:
  SurfaceTesselation* tesselation = nullptr;
  int currentZ = 1;
  int greenValue = 55;
  int blueValue = 50;
  int numberOfSlices = 0;

  QSlider* zSlider = nullptr;
  QSlider* blueSlider = nullptr;
  QSlider* greenSlider = nullptr;
  QSlider* resultSlider = nullptr;
  QPushButton* setButton = nullptr;

 private:
  void showThresholdedSlice();
  // Sets the slice sliders to the stack's slices when its count changed and
  // returns z limited to them (0 when the stack has none).
  int followStack(int z);

 protected:
  void showEvent(QShowEvent* event) override;
};
