// The main window's commands: every action and the slider reach their
// command, forwarding commands call their objects in order, and the commands
// with their own work ask, store and report as the user expects.
#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMetaMethod>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <sstream>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "shell/control_widget.h"
#include "tests/shell/shell_fixtures.h"

namespace {

using shelltest::RecordedWindow;
using shelltest::Trace;
using W = ControlWidget;

// Pairs an action with the full list of calls and dialogs that triggering it must record, in
// order. An entry names the object called ("seg", "grid", "view" or "prompt"), then the call with
// its arguments or the dialog's kind and title.
struct TriggerCase {
  QAction* ControlWidget::*field;
  Trace expected;  // dialogs unanswered: every question is cancelled
};

// Every action but "E&xit" (tested with the event loop below).
const std::vector<TriggerCase>& triggerCases() {
  // Built on the first call and then shared by two tests: one compares the traces, the other uses
  // them to pick out the commands that touch nothing but the view. An empty trace means that the
  // command calls no recorded object and opens no dialog.
  static const std::vector<TriggerCase> cases = {
      {&W::tesselatesurfaceAct,
       {"seg.generateSurfaceTesselation", "view.updateSurfaceAndTracks(0)"}},
      {&W::loadimage_overlapAct, {"seg.removeOverlap"}},
      {&W::loadimageAct, {"seg.loadImageStub"}},
      {&W::loadsingleimageAct, {"seg.loadSingleImageStub"}},
      {&W::loadsurfaceAct, {"seg.openSurfaceTesselation(\"\")"}},
      {&W::loadsurfaceforgridgenAct, {"view.drawtesselation_voronoi(0)"}},
      {&W::savesurfaceAct, {"seg.saveSurfaceTesselation(\"\")"}},
      {&W::surfanygeomAct, {"grid.computeSurfaceDualGrid", "view.drawtesselation_voronoi(0)"}},
      {&W::surfanygeom_volumeAct, {"grid.generate_initialize_anygeom"}},
      {&W::integritycheckAct,
       {"grid.surfaceGridIntegrityCheck(1,0)", "grid.gridIntegrityCheck(1)",
        "prompt.about:GridIntegrityCheck", "grid.surfaceGridIntegrityCheck(1,0)"}},
      {&W::displayparamsAct, {"grid.testLineTriangleIntersection"}},
      {&W::setelementnumberAct, {"prompt.integer:Parameter definition"}},
      {&W::setrefinementAct, {"prompt.integer:Parameter definition"}},
      {&W::setsurfaceadjustmentAct, {"prompt.number:Parameter definition"}},
      {&W::loadgridAct, {"prompt.open:Open Grid"}},
      {&W::savegridAct, {"prompt.save:Save Grid"}},
      {&W::generategridAct, {"grid.generateSphericalGrid"}},
      {&W::computetetragridAct, {"grid.computeDualTetraGrid"}},
      {&W::togglegridonAct, {"view.togglegridon", "view.showCornerOrderingTest"}},
      {&W::toggleVolumewireAct, {"view.toggleVolumewire"}},
      {&W::toggleSurfwireAct, {"view.toggleSurfwire"}},
      {&W::toggleVerticesAct, {"view.toggleVertices"}},
      {&W::toggleExtracellularGridAct, {"view.toggleExtracellularGrid"}},
      {&W::togglesurfonAct, {"view.togglesurfon"}},
      {&W::renderVoronoiOnAct, {"view.renderVoronoiOn"}},
      {&W::renderTetraOnAct, {"view.renderTetraOn"}},
      {&W::toggleScreenModeAct, {}},
      {&W::loadsimulationresultdataAct,
       {"prompt.open:Load Simulation Data", "prompt.open:Load Corresponding Grid"}},
      {&W::toggleDataRenderingonAct, {"view.setDataRenderingOn"}},
      {&W::setcheckstatus_membraneAct, {"view.setcheckstatus_membrane"}},
      {&W::setcheckstatus_gridlayerAct, {"view.setcheckstatus_gridlayer"}},
      {&W::setcheckstatus_wholegridAct, {"view.setcheckstatus_wholegrid"}},
      {&W::vtkvisualAct, {}},
      {&W::setcheckstatus_surfaceWireAct, {}},
      {&W::aboutAct, {"prompt.about:About"}},
      {&W::toggleClipPlane0OnAct, {"view.toggleClipPlane0On"}},
      {&W::toggleClipPlane1OnAct, {"view.toggleClipPlane1On"}},
      {&W::toggleClipPlane2OnAct, {"view.toggleClipPlane2On"}},
      {&W::toggleClipPlaneFixAct, {"view.toggleClipPlaneFix"}},
      {&W::toggleMoveClipPlaneAct, {"view.toggleMoveClipPlane"}},
      {&W::toggleSurfaceFillingAct, {"view.toggleSurfaceFilling"}},
      {&W::toggleBlendingAct, {"view.toggleBlending"}},
      {&W::toggleLightingAct, {"view.toggleLighting"}},
      {&W::selectionToolAct, {"view.selectionTool"}},
      {&W::setZintxxAct, {"prompt.integer:Set"}},
      {&W::analyzeCellTracksAct, {"seg.readCellTracks"}},
      {&W::renderCellTracksAct, {"view.updateSurfaceAndTracks(1)"}},
      {&W::toggleDrawSurfaceAct, {"view.toggleDrawSurface"}},
      {&W::toggleDrawTracksAct, {"view.toggleDrawTracks"}},
      {&W::toggleDrawAllTracksAct, {"view.toggleDrawAllTracks"}},
      {&W::loadOsteoclastDataAct, {"seg.loadImageStackManual"}},
      {&W::saveOsteoclastDataAct, {"seg.saveDataManual"}},
      {&W::butlerOsteoclastDataAct, {"seg.analyzeDatasetBatch"}},
      {&W::segmentAnalyzeAct, {"seg.segmentAnalyze"}},
      {&W::clusterSegmentationAct, {"seg.controlLowImageQualitySegmentation"}},
      {&W::analyzeTimeCourseAct, {"seg.trackCells(2,15)", "view.showTimeCourse(0)"}},
      {&W::toggleVolumewireIconAct, {"view.toggleVolumewire"}},
      {&W::toggleSurfwireIconAct, {"view.toggleSurfwire"}},
      {&W::toggleInnerSurfFilledIconAct, {"view.toggleInnerSurfFilled"}},
      {&W::toggleNeighborsIconAct, {"view.toggleNeighbors"}},
  };
  return cases;
}

// Runs every row on a single window, so a command also has to behave after those before it have
// run.
TEST(Commands, EveryActionReachesItsCommandInOrder) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  // The 61 actions of the window less "E&xit". A new action without a row here is meant to be
  // noticed through this number and the one in actions_test.cpp.
  ASSERT_EQ(triggerCases().size(), 60u);
  std::ostringstream log;
  // Some of these commands write lines, such as the load of simulation data when its dialogs are
  // cancelled. The capture keeps them out of the test output. The stream is declared first so that
  // it outlives the capture.
  quorvel::ScopedLogCapture capture(log);
  for (const TriggerCase& c : triggerCases()) {
    QAction* a = w.*c.field;
    SCOPED_TRACE(a->text().toStdString());
    // QAction ignores trigger() while it is disabled, and the trace would stay empty.
    a->setEnabled(true);  // the grid actions start disabled
    // The trace belongs to the window's fixture and grows with each call, so it is emptied to
    // leave just this action's entries.
    f.trace.clear();
    a->trigger();
    EXPECT_EQ(f.trace, c.expected);
  }
}

// A slot is held by name because it is invoked through the meta-object, which needs no action and
// no access to the member function.
struct SlotCase {
  const char* slot;
  int argument;  // passed to slots taking an int
  Trace expected;
};

// The slots that no action or slider invokes (the data-graph window is a
// GL test).
TEST(Commands, SlotsWithoutAnActionDoTheirWork) {
  // One window serves all cases, with the trace emptied before each of them.
  RecordedWindow f;
  const SlotCase cases[] = {
      {"changeplane", 7, {"view.changeplane(7)"}},
      {"surface1", 0, {}},
      {"start", 0, {}},
      {"changetimepoint", 3, {}},
      {"save", 0, {}},
      {"setdegreeofstrangeness", 2, {}},
      {"gridStatistics", 0, {}},
      {"drawVoronoi", 0, {"view.drawVoronoi"}},
      {"drawPoints", 0, {}},
      {"finitevolume", 0, {"grid.runFiniteVolume"}},
      {"readgrid", 0, {"grid.readQhullGrid(\"null\")"}},
      {"toggleFVdisplay", 0, {"view.toggleFVdisplay"}},
      {"testgridintegrity", 0, {"grid.surfaceGridIntegrityCheck(1,0)"}},
      {"toggletimespace", 0, {"view.toggletimespace"}},
      {"setDatasetIndex", 4, {"grid.setDatasetIndex(4)"}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.slot);
    f.trace.clear();
    const QMetaObject* meta = f.window->metaObject();
    // Looks for the exact signature, for example "changeplane(int)", and gets -1 when the slot
    // takes no argument. The table can therefore give an argument of 0 for slots that do not use
    // one.
    const bool takesInt = meta->indexOfSlot((std::string(c.slot) + "(int)").c_str()) >= 0;
    // invokeMethod finds a slot by its name together with its argument types, so a slot that needs
    // an int must be given one.
    const bool ok = takesInt
                        ? QMetaObject::invokeMethod(f.window.get(), c.slot, Q_ARG(int, c.argument))
                        : QMetaObject::invokeMethod(f.window.get(), c.slot);
    // Several cases expect an empty trace, which a misspelt slot name would also produce. This
    // check tells "ran and called nothing" from "was not found".
    ASSERT_TRUE(ok);
    EXPECT_EQ(f.trace, c.expected);
  }
}

// Slots are reached by name elsewhere in these tests, so their names and signatures are fixed
// here, together with their order. Adding, renaming or moving a slot in the class means changing
// this list and its count.
TEST(Commands, SeventyFourSlotsInDeclarationOrder) {
  const QStringList expected = {"clusterSegmentation()",
                                "loadsingleimage()",
                                "changeplane(int)",
                                "surface1()",
                                "drawdatagraph()",
                                "start()",
                                "changetimepoint(int)",
                                "save()",
                                "setdegreeofstrangeness(int)",
                                "gridStatistics()",
                                "generategrid()",
                                "drawVoronoi()",
                                "drawPoints()",
                                "finitevolume()",
                                "readgrid()",
                                "loadsimulationresultdata()",
                                "togglegridon()",
                                "togglesurfon()",
                                "toggleDataRenderingon()",
                                "toggleFVdisplay()",
                                "vtkvisual()",
                                "testgridintegrity()",
                                "savegrid()",
                                "loadgrid()",
                                "analyzeTimeCourse()",
                                "setcheckstatus_gridlayer()",
                                "setcheckstatus_wholegrid()",
                                "setcheckstatus_membrane()",
                                "toggletimespace()",
                                "setDatasetIndex(int)",
                                "toggleScreenMode()",
                                "toggleVolumewire()",
                                "toggleSurfwire()",
                                "toggleExtracellularGrid()",
                                "toggleNeighbors()",
                                "toggleInnerSurfFilled()",
                                "computetetragrid()",
                                "toggleVertices()",
                                "setsurfaceadjustment()",
                                "setrefinement()",
                                "setelementnumber()",
                                "displayparams()",
                                "surfanygeom()",
                                "surfanygeom_volume()",
                                "selectionTool()",
                                "setZintxx()",
                                "renderCellTracks()",
                                "analyzeCellTracks()",
                                "renderVoronoiOn()",
                                "renderTetraOn()",
                                "about()",
                                "sweepslot(int)",
                                "integritycheck()",
                                "tesselatesurface()",
                                "loadimage()",
                                "loadimage_overlap()",
                                "loadsurface()",
                                "savesurface()",
                                "loadsurfaceforgridgen()",
                                "toggleClipPlane0On()",
                                "toggleClipPlane1On()",
                                "toggleClipPlane2On()",
                                "toggleClipPlaneFix()",
                                "toggleMoveClipPlane()",
                                "toggleBlending()",
                                "toggleLighting()",
                                "toggleSurfaceFilling()",
                                "toggleDrawSurface()",
                                "toggleDrawTracks()",
                                "toggleDrawAllTracks()",
                                "loadOsteoclastData()",
                                "saveOsteoclastData()",
                                "butlerOsteoclastData()",
                                "segmentAnalyze()"};
  ASSERT_EQ(expected.size(), 74);
  // The static meta-object is enough, so no window is built.
  const QMetaObject& meta = ControlWidget::staticMetaObject;
  QStringList declared;
  // methodOffset() is the index of the first method the class itself declares, which leaves out
  // those inherited from Qt's classes.
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod m = meta.method(i);
    // The class must declare no signals of its own. Other invokable methods would pass here, but
    // they are not collected as slots.
    EXPECT_NE(m.methodType(), QMetaMethod::Signal) << m.methodSignature().constData();
    if (m.methodType() == QMetaMethod::Slot) declared << QString::fromLatin1(m.methodSignature());
  }
  // Compares whole lists, so a swapped pair fails just as a missing name does.
  EXPECT_EQ(declared, expected);
}

// Covers the one action that triggerCases leaves out, as its effect can be seen only in a running
// event loop.
TEST(Commands, ExitEndsTheEventLoop) {
  RecordedWindow f;
  bool timedOut = false;
  // A zero delay puts the trigger off until exec() is running. Asking the loop to quit before it
  // has started would have no effect, and exec() would then wait for the guard.
  QTimer::singleShot(0, [&] { f.window->exitAct->trigger(); });
  QTimer guard;
  guard.setSingleShot(true);
  // Keeps a broken exit command from hanging the whole run: after 5 seconds the loop ends with
  // code 7, so both checks below fail. On the normal path the timer is destroyed with the test
  // before it fires.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QApplication::exit(7);
  });
  guard.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
}

TEST(Commands, SliderValueChangesReachSweepslot) {
  RecordedWindow f;
  QSlider* slider = f.window->sweepSlider;
  Trace expected;
  // Starts at 1 because the slider already stands at 0, and setting the current value again emits
  // nothing.
  for (int v = 1; v <= 30; ++v) {
    slider->setValue(v);
    expected.push_back("view.sweepslot(" + std::to_string(v) + ")");
  }
  slider->setValue(30);  // no change, no call
  slider->setValue(45);  // beyond the range: stays at 30
  slider->setValue(0);
  // With the 30 steps above this makes 31 calls in total. The two calls in between, with 30 and
  // 45, must leave no trace.
  expected.push_back("view.sweepslot(0)");
  EXPECT_EQ(f.trace, expected);
}

// Describes one dialog and the grid setting behind it. In each row exactly one of doubleSetting
// and intSetting is set and the other is null, which tells the test how to read the value.
struct ParameterCase {
  const char* slot;
  const char* label;
  const char* kind;
  double initial, min, max;
  double VoronoiGrid::*doubleSetting;
  int VoronoiGrid::*intSetting;
  // Kept as a double for both kinds. The integer rows use whole numbers, so nothing is lost.
  double answer;
};

// Runs each slot twice, first cancelled and then answered, and reads the grid's member after each
// run.
TEST(Commands, ParameterDialogsStoreOnOkAndKeepOnCancel) {
  const ParameterCase cases[] = {
      {"setelementnumber", "Enter number of vertices in initial cubic domain:", "integer", 500, 100,
       100000, nullptr, &VoronoiGrid::NumberOfElementsInCube, 2400},
      {"setrefinement", "Enter number of steps of recursive refinement:", "integer", 0, 0, 5,
       nullptr, &VoronoiGrid::NumberOfRefinementSteps, 3},
      {"setsurfaceadjustment", "Enter surface adjustment factor:", "number", 1.5, 0.8, 3.0,
       &VoronoiGrid::SurfaceAdjustment, nullptr, 0.9},
  };
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(c.slot);
    // A new window per case, so that neither settings nor recorded dialogs carry over from the row
    // before.
    RecordedWindow f;
    VoronoiGrid& grid = *f.window->grid;
    // Reads whichever member the row names. The explicit return type turns the int members into
    // doubles, so one comparison serves both.
    auto setting = [&]() -> double {
      return c.doubleSetting ? grid.*c.doubleSetting : grid.*c.intSetting;
    };
    const double before = setting();
    // The reply has to be given before the slot is invoked, because the dialog takes it while the
    // slot is running.
    f.prompts.cancel();
    ASSERT_TRUE(QMetaObject::invokeMethod(f.window.get(), c.slot));
    EXPECT_EQ(setting(), before) << "cancel keeps the setting";
    // The answers 2400, 3 and 0.9 lie inside their dialogs' ranges, and the value must arrive in
    // the grid unchanged.
    f.prompts.answer(c.answer);
    ASSERT_TRUE(QMetaObject::invokeMethod(f.window.get(), c.slot));
    EXPECT_DOUBLE_EQ(setting(), c.answer);

    ASSERT_EQ(f.prompts.calls.size(), 2u);
    // The cancelled and the answered dialog must look alike: same title, label, range and starting
    // value.
    for (const auto& call : f.prompts.calls) {
      EXPECT_EQ(call.kind, c.kind);
      EXPECT_EQ(call.title, "Parameter definition");
      EXPECT_EQ(call.text, c.label);
      EXPECT_DOUBLE_EQ(call.value, c.initial);
      EXPECT_DOUBLE_EQ(call.min, c.min);
      EXPECT_DOUBLE_EQ(call.max, c.max);
    }
  }
}

TEST(Commands, SetZintxxSetsTheViewIndexOnlyOnOk) {
  RecordedWindow f;
  // Replies are used up in the order given: the first trigger gets 7, the second is cancelled.
  f.prompts.answer(7).cancel();
  f.window->setZintxxAct->trigger();
  f.window->setZintxxAct->trigger();
  // Two dialogs but a single setZint call, placed between them, which shows that cancelling does
  // not pass on a default.
  EXPECT_EQ(f.trace, Trace({"prompt.integer:Set", "view.setZint(7)", "prompt.integer:Set"}));
  ASSERT_EQ(f.prompts.calls.size(), 2u);
  EXPECT_EQ(f.prompts.calls[0].text, "zintxx");
  EXPECT_DOUBLE_EQ(f.prompts.calls[0].value, 0);
  EXPECT_DOUBLE_EQ(f.prompts.calls[0].min, 0);
  EXPECT_DOUBLE_EQ(f.prompts.calls[0].max, 5000);
}

// The two counts are set at the fake targets and must come back in the dialog's text.
struct IntegrityCase {
  int connection, area;
  const char* text;
};

TEST(Commands, IntegrityCheckReportsBothCounts) {
  const IntegrityCase cases[] = {
      {0, 0,
       "Number of mutual neighborhood inconsistencies:\n - connection = 0\n - area       = 0\n"},
      {3, 12,
       "Number of mutual neighborhood inconsistencies:\n - connection = 3\n - area       = 12\n"},
  };
  for (const IntegrityCase& c : cases) {
    RecordedWindow f;
    // The connection count is what the fake gridIntegrityCheck returns, while the area count comes
    // from areaFaults. Different values, 3 and 12, would expose a swap of the two lines.
    f.targets->results["gridIntegrityCheck"] = c.connection;
    f.targets->results["surfaceGridIntegrityCheck"] = 99;  // not part of the report
    f.targets->areaFaults = c.area;
    f.window->integritycheckAct->trigger();
    // Fatal because the checks below read calls[0].
    ASSERT_EQ(f.prompts.calls.size(), 1u);
    EXPECT_EQ(f.prompts.calls[0].kind, "about");
    EXPECT_EQ(f.prompts.calls[0].title, "GridIntegrityCheck");
    EXPECT_EQ(f.prompts.calls[0].text, c.text);
  }
}

TEST(Commands, AboutShowsTheProductAndTodaysDateAsVersion) {
  RecordedWindow f;
  f.window->aboutAct->trigger();
  ASSERT_EQ(f.prompts.calls.size(), 1u);
  const QString text = f.prompts.calls[0].text;
  EXPECT_EQ(f.prompts.calls[0].title, "About");
  EXPECT_TRUE(text.startsWith("<b>Quorvel</b> : ")) << text.toStdString();
  // The version is the current date in Qt's text form, so the expected string is computed rather
  // than written out.
  const QString version = "<p>Version " + QDate::currentDate().toString(Qt::TextDate);
  EXPECT_TRUE(text.endsWith(version)) << text.toStdString();
  // One line of description between the name and the version.
  const QString description = text.mid(17, text.size() - 17 - version.size());
  EXPECT_FALSE(description.trimmed().isEmpty());
  EXPECT_FALSE(description.contains('\n'));
}

// Tries both file dialogs cancelled and answered. A cancelled dialog leaves just its own entry in
// the trace, with no grid call after it.
TEST(Commands, GridFileDialogsPassTheChosenNameOrDoNothing) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  // The save action starts disabled, and triggering it would then open no dialog, leaving the
  // replies to the load dialogs.
  w.savegridAct->setEnabled(true);
  f.prompts.cancel().answer("/data/g1.grid").cancel().answer("/data/g2.grid");
  w.savegridAct->trigger();
  w.savegridAct->trigger();
  w.loadgridAct->trigger();
  w.loadgridAct->trigger();
  EXPECT_EQ(f.trace, Trace({"prompt.save:Save Grid", "prompt.save:Save Grid",
                            "grid.savevoro(\"/data/g1.grid\")", "prompt.open:Open Grid",
                            "prompt.open:Open Grid", "grid.loadvoro(\"/data/g2.grid\")"}));
  // Both kinds of dialog must open in the current directory, which the fake records as the text of
  // the call.
  for (const auto& call : f.prompts.calls) EXPECT_EQ(call.text, QDir::currentPath());
}

struct SimulationCase {
  const char* name;
  // In the order in which the dialogs appear: simulation data first, then the grid.
  std::vector<QString> answers;  // empty string: cancelled
  bool loads;
};

// Runs the four combinations of answered and cancelled dialogs. Loading needs both names;
// otherwise the tool bar stays as it was and one error line is written.
TEST(Commands, SimulationDataLoadsOnlyWithBothFiles) {
  const SimulationCase cases[] = {
      {"both", {"/r/sim.dat", "/r/grid.dat"}, true},
      {"grid only", {"", "/r/grid.dat"}, false},
      {"simulation only", {"/r/sim.dat", ""}, false},
      {"neither", {"", ""}, false},
  };
  for (const SimulationCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedWindow f;
    // Queues both replies before the command starts, since it opens its two dialogs within one
    // trigger.
    for (const QString& a : c.answers) a.isEmpty() ? f.prompts.cancel() : f.prompts.answer(a);
    const int toolsBefore = f.window->displayGridToolBar->actions().size();
    std::ostringstream log;
    {
      // The capture lasts for the inner block, so it has ended when the log is compared below.
      quorvel::ScopedLogCapture capture(log);
      f.window->loadsimulationresultdataAct->trigger();
    }
    // Both dialogs are expected in all four cases: cancelling the first does not skip the second.
    Trace expected = {"prompt.open:Load Simulation Data", "prompt.open:Load Corresponding Grid"};
    QToolBar* bar = f.window->displayGridToolBar;
    if (c.loads) {
      expected.push_back("grid.loadSimulationData(\"/r/sim.dat\",\"/r/grid.dat\")");
      ASSERT_EQ(bar->actions().size(), toolsBefore + 1);
      // The label was added as a widget, so the bar holds a wrapping action for it, and
      // widgetForAction leads from that action back to the label.
      auto* label = qobject_cast<QLabel*>(bar->widgetForAction(bar->actions().last()));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), "/r/sim.dat");
      // A successful load writes nothing to the log.
      EXPECT_EQ(log.str(), "");
    } else {
      EXPECT_EQ(bar->actions().size(), toolsBefore);
      EXPECT_EQ(log.str(), "ERROR: Unable to load files.\n");
    }
    EXPECT_EQ(f.trace, expected);
  }
}

// A second load adds its label beside the first instead of replacing it, so the tool bar lists the
// loaded files in order.
TEST(Commands, EachSimulationLoadAddsOneLabel) {
  RecordedWindow f;
  f.prompts.answer("/r/a.dat").answer("/r/g.dat").answer("/r/b.dat").answer("/r/g.dat");
  f.window->loadsimulationresultdataAct->trigger();
  f.window->loadsimulationresultdataAct->trigger();
  QStringList labels;
  // The bar also holds the slider and the icon buttons. The cast gives null for those, so the
  // labels are left.
  for (QAction* a : f.window->displayGridToolBar->actions())
    if (auto* label = qobject_cast<QLabel*>(f.window->displayGridToolBar->widgetForAction(a)))
      labels << label->text();
  EXPECT_EQ(labels, QStringList({"/r/a.dat", "/r/b.dat"}));
}

TEST(Commands, FullscreenAlternatesStartingWithNormal) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  w.show();
  // The first trigger leaves the window normal, and full screen begins with the second. Code that
  // relies on this action has to count from there.
  const bool expectedFullScreen[] = {false, true, false, true};
  for (bool full : expectedFullScreen) {
    w.toggleScreenModeAct->trigger();
    EXPECT_EQ(w.isFullScreen(), full);
  }
  w.hide();
}

// Fixes the exact text that these two commands write, including the spaces and the line end.
TEST(Commands, LineWritingCommands) {
  RecordedWindow f;
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  f.window->analyzeCellTracksAct->trigger();
  EXPECT_EQ(log.str(), "sads\n");
  EXPECT_EQ(f.trace, Trace({"seg.readCellTracks"}));
  // Empties the stream so that the next comparison sees the second command's output alone.
  log.str("");
  QMetaObject::invokeMethod(f.window.get(), "gridStatistics");
  EXPECT_EQ(log.str(), " to be implemented ... \n");
}

TEST(Commands, ButlerRefusesWithoutADataSetDirectory) {
  RecordedWindow f;
  // Cleared by hand because the fixture's window has a directory: in triggerCases the same action
  // goes on to call analyzeDatasetBatch.
  f.window->surfaceTesselation->dataDirectory.clear();
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    f.window->butlerOsteoclastDataAct->trigger();
  }
  // Neither the batch analysis nor a dialog may follow; the refusal shows in the log alone.
  EXPECT_TRUE(f.trace.empty());
  EXPECT_EQ(log.str(),
            "initiate butler: no data set directory was given on the command line; nothing "
            "analysed.\n");
}

// The live targets of a window without a view: view commands do nothing,
// grid commands reach the real grid.
TEST(Commands, LiveTargetsWithoutAViewAreSafe) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  // The precondition of the whole test. With a view present, the commands below would have
  // something to act on.
  ASSERT_EQ(w.glGraphics, nullptr);
  // A null argument takes the recording targets away, so from here the commands go to the window's
  // own objects. The dialogs stay the fixture's, which is why prompts can still be examined.
  w.setCommandTargets(nullptr);  // back to the live objects
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    for (const TriggerCase& c : triggerCases()) {
      const Trace& e = c.expected;
      // Picks the rows whose calls all begin with "view.". The test for an empty trace is needed
      // because all_of is true for an empty range, which would let in commands such as the full
      // screen toggle. The row for "Parameterize/Tesselate Surface" is left out because it also
      // calls "seg".
      const bool viewOnly = !e.empty() && std::all_of(e.begin(), e.end(), [](const std::string& s) {
        return s.rfind("view.", 0) == 0;
      });
      if (viewOnly) (w.*c.field)->trigger();
    }
    // The slider and changeplane reach the view without an action, so the table does not cover
    // them.
    w.sweepSlider->setValue(4);
    QMetaObject::invokeMethod(&w, "changeplane", Q_ARG(int, 2));
  }
  // Nothing was asked, written or recorded: the commands found no view.
  EXPECT_TRUE(f.prompts.calls.empty());
  EXPECT_EQ(log.str(), "");
  // Also confirms that the recording targets were really detached, since they would have noted
  // these calls.
  EXPECT_TRUE(f.trace.empty());
  EXPECT_EQ(w.glGraphics, nullptr);
  // The counterpart to the silent view commands: the grid exists without a view, so the check runs
  // on it and reports through the dialog.
  w.integritycheckAct->trigger();
  ASSERT_EQ(f.prompts.calls.size(), 1u);
  // Looks for the label and not for a number, since the count now comes from the real grid and not
  // from a value the test has set.
  EXPECT_TRUE(f.prompts.calls[0].text.contains(" - connection = "));
}

}  // namespace
