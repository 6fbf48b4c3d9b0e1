// The threshold window on a generated stack: its widgets, the lines and
// displays of its sliders, and the classification of its button.
#include "segmentation/interactive/control_win.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "support/file_helpers.h"
#include "support/qt_app.h"
#include "tools/stackgen/stackgen.h"

namespace {

// Slices count from 0, so six of them give the slice sliders checked below a maximum of 5.
constexpr int kSlices = 6;

// A loaded, not yet classified stack; its own thresholds (200) classify
// almost nothing, so a run with the window's ones is told apart.
struct LoadedStack {
  QTemporaryDir tmp;
  std::unique_ptr<SurfaceTesselation> s;

  // Writes a generated stack to disk and loads it, keeping the load's log lines out of the test
  // output. The checks are EXPECT because the ASSERT macros return from the function, which a
  // constructor does not allow. Member order matters as well: s is destroyed before tmp removes
  // the directory it was loaded from.
  explicit LoadedStack(int green = 200, int blue = 200) {
    ensureQtApp();
    quorvel::stackgen::StackLayout layout;
    layout.width = 48;
    layout.height = 40;
    layout.slices = kSlices;
    layout.blobCount = 5;
    layout.seed = 3;
    const QString dir = tmp.filePath("set");
    EXPECT_TRUE(quorvel::stackgen::writeStack(dir, "s", layout));
    std::ostringstream quiet;
    quorvel::ScopedLogCapture capture(quiet);
    s = std::make_unique<SurfaceTesselation>(dir, kSlices, "s", green, blue, 1.0, 1.0, 4);
    EXPECT_TRUE(s->loadImageStack(dir, kSlices, "s"));
  }
};

// Runs f and gives back the lines it logged. Tests also wrap their setup in it and drop the
// result, so that setup lines do not mix with the ones compared.
template <class F>
QStringList linesOf(F f) {
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  f();
  return splitOutputLines(log.str());
}

// The window starts on slice 1 although zSlider stands at 0, and with green 55 although
// greenSlider stands at 50. Later tests rely on both differences.
TEST(ControlWin, ConstructionBuildsTheWidgetsAndShowsSliceOne) {
  LoadedStack st;
  std::unique_ptr<ControlWin> w;
  const QStringList lines = linesOf([&] { w = std::make_unique<ControlWin>(st.s.get()); });
  EXPECT_EQ(lines, QStringList({"Displaying slice = 1"}));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->parent(), nullptr);
  EXPECT_EQ(w->size(), QSize(376, 275));
  EXPECT_EQ(w->tesselation, st.s.get());
  EXPECT_EQ(w->currentZ, 1);
  EXPECT_EQ(w->greenValue, 55);
  EXPECT_EQ(w->blueValue, 50);
  EXPECT_EQ(w->numberOfSlices, kSlices);
  EXPECT_FALSE(st.s->imageLabel->pixmap(Qt::ReturnByValue).isNull());

  struct Expect {
    QSlider* slider;
    QRect geometry;
    int max, value;
  } sliders[] = {
      {w->zSlider, QRect(190, 20, 160, 16), kSlices - 1, 0},
      {w->blueSlider, QRect(190, 70, 160, 16), 255, 50},
      {w->greenSlider, QRect(190, 110, 160, 16), 255, 50},
      {w->resultSlider, QRect(190, 230, 160, 16), kSlices - 1, 0},
  };
  for (const Expect& e : sliders) {
    ASSERT_NE(e.slider, nullptr);
    EXPECT_EQ(e.slider->parent(), w.get());
    EXPECT_EQ(e.slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(e.slider->geometry(), e.geometry);
    EXPECT_EQ(e.slider->minimum(), 0);
    EXPECT_EQ(e.slider->maximum(), e.max);
    EXPECT_EQ(e.slider->value(), e.value);
  }
  QStringList labels;
  // findChildren lists the direct children in the order they were added, so the comparison below
  // fixes the order of the labels as well as their texts.
  for (QLabel* l : w->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    labels << l->text();
  EXPECT_EQ(labels,
            QStringList({"z stack init", "Threshold BLUE", "Threshold GREEN", "z stack result"}));
  ASSERT_NE(w->setButton, nullptr);
  EXPECT_EQ(w->setButton->text(), "set threshold");
  EXPECT_EQ(w->setButton->geometry(), QRect(20, 170, 121, 31));
}

// One window is kept through all cases, so each expected line also shows the values left by the
// steps before it: green at 70 still reports the blue 80 set first.
TEST(ControlWin, SlidersWriteTheirLinesAndRedraw) {
  LoadedStack st;
  std::unique_ptr<ControlWin> w;
  linesOf([&] { w = std::make_unique<ControlWin>(st.s.get()); });
  struct Case {
    QSlider* ControlWin::*slider;
    int value;
    QStringList lines;
  } cases[] = {
      // Blue first; green is still the initial 55, not the slider's 50.
      {&ControlWin::blueSlider,
       80,
       {"Current threshold BLUE = 80", "Current threshold GREEN = 55", "Displaying slice = 1"}},
      {&ControlWin::zSlider, 3, {"i=3", "Displaying slice = 3"}},
      {&ControlWin::greenSlider,
       70,
       {"Current threshold GREEN = 70", "Current threshold BLUE = 80", "Displaying slice = 3"}},
      {&ControlWin::resultSlider, 4, {"Displaying slice = 4"}},
  };
  for (const Case& c : cases) {
    // setValue signals only a real change, so a case must use a value that its slider does not
    // hold yet; otherwise no line would be written.
    EXPECT_EQ(linesOf([&] { (w.get()->*c.slider)->setValue(c.value); }), c.lines) << c.value;
  }
  EXPECT_EQ(w->greenValue, 70);
  EXPECT_EQ(w->blueValue, 80);
  // The result slider showed slice 4 last but leaves currentZ alone, so a later threshold change
  // redraws slice 3.
  EXPECT_EQ(w->currentZ, 3);
}

TEST(ControlWin, SetThresholdClassifiesTheStackWithTheWindowsValues) {
  LoadedStack st;
  std::unique_ptr<ControlWin> w;
  linesOf([&] { w = std::make_unique<ControlWin>(st.s.get()); });
  const QStringList lines = linesOf([&] { w->setButton->click(); });
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "Settings Thresholds GREEN=55 and BLUE=50");
  // A button connected twice would write this line twice.
  EXPECT_EQ(lines.filter("Settings Thresholds").size(), 1);
  EXPECT_TRUE(lines.contains("slice=1 GREENTHRESHOLD = 55   BLUETHRESHOLD=50"));
  // The upper-case fields hold the thresholds of the run just made; greenThreshold and
  // blueThreshold hold the ones given at construction.
  EXPECT_EQ(st.s->GREENTHRESHOLD, 55);
  EXPECT_EQ(st.s->BLUETHRESHOLD, 50);
  // The command line's values stay for later runs.
  EXPECT_EQ(st.s->greenThreshold, 200);
  EXPECT_EQ(st.s->blueThreshold, 200);
  ASSERT_TRUE(st.s->hasLabelledStack());

  // The same stack run through the pipeline with 55 and 50 from the start.
  LoadedStack ref(55, 50);
  // Layout and seed are fixed, so both stacks hold the same images and equal thresholds must give
  // equal figures. The order matters: each step works on what the one before it left in the
  // object.
  linesOf([&] {
    ref.s->applyThreshold(ref.tmp.path());
    ref.s->labelAndFilterComponents();
    ref.s->measureSurfacesAndInterfaces();
  });
  // Without this, two results with no components at all would also compare equal.
  EXPECT_GT(ref.s->NumberGreenComponents, 0);
  EXPECT_EQ(st.s->NumberGreenComponents, ref.s->NumberGreenComponents);
  EXPECT_EQ(st.s->NumberBlueComponents, ref.s->NumberBlueComponents);
  EXPECT_EQ(st.s->TotalInterfaceArea, ref.s->TotalInterfaceArea);
  EXPECT_EQ(st.s->BlueChannelSurface, ref.s->BlueChannelSurface);
}

// The window only borrows the stack: after the delete the object must still hold its slices and be
// able to show one.
TEST(ControlWin, ClosingTheWindowLeavesTheStack) {
  LoadedStack st;
  linesOf([&] {
    auto* w = new ControlWin(st.s.get());
    delete w;
  });
  EXPECT_EQ(st.s->nslices, kSlices);
  EXPECT_EQ(linesOf([&] { st.s->displayImageSlice(2); }), QStringList({"Displaying slice = 2"}));
}

TEST(ControlWin, WithoutAStackOnlyTheLinesAreWritten) {
  ensureQtApp();
  std::unique_ptr<ControlWin> w;
  EXPECT_TRUE(linesOf([&] { w = std::make_unique<ControlWin>(nullptr); }).isEmpty());
  EXPECT_EQ(w->numberOfSlices, 0);
  EXPECT_EQ(w->zSlider->maximum(), 0);
  // With a range of 0 to 0 the slider could not send 2, so the slot is called directly. The value
  // is not limited here, as there is no slice count to limit it to.
  EXPECT_EQ(linesOf([&] { w->displayZ(2); }), QStringList({"i=2"}));
  EXPECT_EQ(linesOf([&] { w->setThresholds(); }),
            QStringList({"Settings Thresholds GREEN=55 and BLUE=50"}));
  // Nothing is compared: the check is that the call returns without a stack.
  w->displayResult(1);
}

}  // namespace

namespace {

// A stack laid out by hand, one row of 8 voxels per slice: voxel 0 green 60,
// voxel 1 blue 60, and voxel 2 + z green 255 and classified blue on slice z
// only, so a shown image tells the thresholds and the slice apart.
struct HandStack {
  std::unique_ptr<SurfaceTesselation> s;
  // Empty names and zero sizes are enough, because load sets the fields directly and no image file
  // is read.
  explicit HandStack(int slices) {
    ensureQtApp();
    s = std::make_unique<SurfaceTesselation>(QString(), 0, QString(), 0, 0, 0, 0, 0);
    load(slices);
  }
  // Can be called again on a stack that a window already uses, which is how a test changes the
  // slice count behind the window's back.
  void load(int slices) {
    s->xrange = 8;
    s->yrange = 1;
    s->nslices = slices;
    s->voxelData.reset(8, 1, slices);
    s->classMap.reset(8, 1, slices, 0);
    for (int z = 0; z < slices; ++z) {
      s->voxelData.at(0, 0, z).green = 60;
      s->voxelData.at(1, 0, z).blue = 60;
      // Slices 0 to 5 mark voxels 2 to 7; a seventh slice would mark voxel 8, outside the row, and
      // so gets no mark.
      if (2 + z < 8) {
        s->voxelData.at(2 + z, 0, z).green = 255;
        s->classMap.at(2 + z, 0, z) = kClassBlue;
      }
    }
  }
  // The shown row: g green, b blue, . black, ? anything else.
  std::string shown() const {
    const QImage image = s->imageLabel->pixmap(Qt::ReturnByValue).toImage();
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops the alpha byte, without which opaque black would not compare equal to 0.
      const QRgb c = image.pixel(x, 0) & 0xffffff;
      row += c == 0x00ff00 ? 'g' : c == 0x0000ff ? 'b' : c == 0 ? '.' : '?';
    }
    return row;
  }
};

TEST(ControlWin, SlidersShowTheirSliceWithGreenAndBlueInPlace) {
  HandStack st(6);
  std::unique_ptr<ControlWin> w;
  linesOf([&] { w = std::make_unique<ControlWin>(st.s.get()); });
  EXPECT_EQ(st.shown(), "gb.g....");  // slice 1 with green 55, blue 50
  struct Case {
    QSlider* ControlWin::*slider;
    int value;
    const char* row;
  } cases[] = {
      {&ControlWin::blueSlider, 80, "g..g...."},   // blue 60 no longer above
      {&ControlWin::greenSlider, 70, "...g...."},  // nor green 60
      {&ControlWin::blueSlider, 40, ".b.g...."},  {&ControlWin::zSlider, 3, ".b...g.."},
      {&ControlWin::resultSlider, 4, "......b."},  // the classified slice 4
      {&ControlWin::greenSlider, 10, "gb...g.."},  // back on slice 3
  };
  // The steps add up. On slice 1 the mark is voxel 3, on slice 3 voxel 5. The result slider shows
  // voxel 6 as blue although its green channel is 255, so that image comes from classMap and not
  // from the thresholds.
  for (const Case& c : cases) {
    linesOf([&] { (w.get()->*c.slider)->setValue(c.value); });
    EXPECT_EQ(st.shown(), c.row) << c.value;
  }
}

TEST(ControlWin, SlidersFollowAStackOfFewerSlices) {
  HandStack st(6);
  std::unique_ptr<ControlWin> w;
  linesOf([&] { w = std::make_unique<ControlWin>(st.s.get()); });
  ASSERT_EQ(w->zSlider->maximum(), 5);
  // The window is not told about the new stack; its sliders still run to 5 until one of them is
  // used.
  st.load(3);
  // The request for 5 is cut to the last slice, 2. Lowering the slider's maximum moves its value
  // as well, and this must not write a second pair of lines.
  EXPECT_EQ(linesOf([&] { w->zSlider->setValue(5); }),
            QStringList({"i=2", "Displaying slice = 2"}));
  EXPECT_EQ(st.shown(), "gb..g...");
  EXPECT_EQ(w->currentZ, 2);
  EXPECT_EQ(w->numberOfSlices, 3);
  for (QSlider* s : {w->zSlider, w->resultSlider}) EXPECT_EQ(s->maximum(), 2);
  // A direct call with a slice beyond the end is limited in the same way.
  EXPECT_EQ(linesOf([&] { w->displayResult(4); }), QStringList({"Displaying slice = 2"}));

  // Showing the window after another load sets the ranges at once.
  st.load(2);
  w->show();
  EXPECT_EQ(w->zSlider->maximum(), 1);
  EXPECT_EQ(w->resultSlider->maximum(), 1);
  // currentZ was 2, which a stack of two slices no longer has, so the redraw falls back to slice
  // 1. The value is 51 because setting the present 50 would signal nothing.
  EXPECT_EQ(linesOf([&] { w->blueSlider->setValue(51); }),
            QStringList({"Current threshold BLUE = 51", "Current threshold GREEN = 55",
                         "Displaying slice = 1"}));
}

}  // namespace
