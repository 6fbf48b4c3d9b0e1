// The main window's actions, menus and tool bar, checked against the command
// vocabulary as the user sees it.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>
#include <QWidgetAction>

#include "grid/voronoi_grid.h"
#include "shell/control_widget.h"
#include "tests/shell/shell_fixtures.h"

namespace {

using shelltest::RecordedWindow;
using W = ControlWidget;

// A row names its action through a pointer to member rather than an address, so the table can be
// built before a window exists and then applied to the window that a test creates.
// TableInCreationOrder turns the other fields into exact comparisons.
struct ExpectedAction {
  QAction* ControlWidget::*field;
  const char* text;
  const char* shortcut;  // portable text, "" for none
  const char* state;     // "", "c" checkable, "checked", "disabled"
  // Must match the string that placeOf builds, character for character: the menu's name, a space
  // and the position counted from 1.
  const char* place;     // "none", "File 3", "tool bar 1", ...
  // With nullptr the test still checks the tool tip, against the one that Qt derives from the
  // text.
  const char* toolTip;   // nullptr: none set
};

// The order of the rows is part of the check: row i is compared with the i-th action created, so a
// new action needs its row at the matching place, not at the end. The number of rows also has to
// follow the 61 that TableInCreationOrder asserts.
const ExpectedAction kExpected[] = {
    {&W::tesselatesurfaceAct, "Parameterize/Tesselate Surface", "", "", "none", nullptr},
    {&W::loadimage_overlapAct, "multi-cell overlap removal", "", "", "none", nullptr},
    {&W::loadimageAct, "Load Microscopy Data", "", "", "none", nullptr},
    {&W::loadsingleimageAct, "Load single image", "", "", "File 3", nullptr},
    {&W::loadsurfaceAct, "Load Surface Triangulation", "", "", "none", nullptr},
    {&W::loadsurfaceforgridgenAct, "Load Surface for Grid-Gen.", "", "", "none", nullptr},
    {&W::savesurfaceAct, "Save Surface Tesselation", "", "", "none", nullptr},
    {&W::surfanygeomAct, "Generate Dual Voronoi Grid for Surface Parameterization", "", "disabled",
     "none", nullptr},
    {&W::surfanygeom_volumeAct, "Generate Volume Grid", "", "disabled", "none", nullptr},
    {&W::integritycheckAct, "Check grid integrity", "", "", "none", nullptr},
    {&W::displayparamsAct, "Display parameters", "", "", "none", nullptr},
    {&W::setelementnumberAct, "Set number of initial vertices", "", "", "Settings 1", nullptr},
    {&W::setrefinementAct, "Set recursive refinement", "", "", "Settings 2", nullptr},
    {&W::setsurfaceadjustmentAct, "Set surface adjustment", "", "", "Settings 3", nullptr},
    {&W::loadgridAct, "&Load Grid", "Ctrl+L", "", "none", nullptr},
    {&W::savegridAct, "&Save Grid", "Ctrl+S", "disabled", "none", nullptr},
    {&W::exitAct, "E&xit", "Ctrl+X", "", "File 4", nullptr},
    {&W::generategridAct, "Generate Grid", "", "", "none", nullptr},
    {&W::computetetragridAct, "Compute TetraGrid", "", "disabled", "none", nullptr},
    {&W::togglegridonAct, "&Grid", "Ctrl+G", "", "none", nullptr},
    {&W::toggleVolumewireAct, "volume wire", "", "c", "none", nullptr},
    {&W::toggleSurfwireAct, "surface wire", "", "checked", "none", nullptr},
    {&W::toggleVerticesAct, "vertices", "", "checked", "none", nullptr},
    {&W::toggleExtracellularGridAct, "draw extracelluar", "", "", "none", nullptr},
    {&W::togglesurfonAct, "&Surface", "Ctrl+A", "", "none", nullptr},
    {&W::renderVoronoiOnAct, "&voronoi grid", "Ctrl+V", "checked", "none", nullptr},
    {&W::renderTetraOnAct, "&tetra grid", "Ctrl+T", "c", "none", nullptr},
    {&W::toggleScreenModeAct, "&Fullscreen", "Ctrl+F", "c", "none", nullptr},
    {&W::loadsimulationresultdataAct, "loadSimData", "", "", "none", nullptr},
    {&W::toggleDataRenderingonAct, "DataRendering On", "", "", "none", nullptr},
    {&W::setcheckstatus_membraneAct, " + membrane", "", "c", "none", nullptr},
    {&W::setcheckstatus_gridlayerAct, " + gridlayer", "", "c", "none", nullptr},
    {&W::setcheckstatus_wholegridAct, " + wholegrid", "", "c", "none", nullptr},
    {&W::vtkvisualAct, "VTKVisualize", "", "", "none", nullptr},
    {&W::setcheckstatus_surfaceWireAct, " + surfaceWire", "", "c", "none", nullptr},
    {&W::aboutAct, "&About", "", "", "Info 1", nullptr},
    {&W::toggleClipPlane0OnAct, "ClipPlane x On/Off", "", "c", "none", nullptr},
    {&W::toggleClipPlane1OnAct, "ClipPlane y On/Off", "", "c", "none", nullptr},
    {&W::toggleClipPlane2OnAct, "ClipPlane z On/Off", "", "c", "none", nullptr},
    {&W::toggleClipPlaneFixAct, "ClipPlane fix/rotate", "", "c", "none", nullptr},
    {&W::toggleMoveClipPlaneAct, "ClipPlane moveable", "", "c", "none", nullptr},
    {&W::toggleSurfaceFillingAct, "toggle Fill Surface On/Off", "", "", "none", nullptr},
    {&W::toggleBlendingAct, "toggle Transparency On/Off", "", "", "none", nullptr},
    {&W::toggleLightingAct, "toggle Lighting On/Off", "", "", "none", nullptr},
    {&W::selectionToolAct, "select location", "", "c", "none", nullptr},
    {&W::setZintxxAct, "Set zintxx", "", "", "none", nullptr},
    {&W::analyzeCellTracksAct, "analyze CellTracks", "", "", "none", nullptr},
    {&W::renderCellTracksAct, "render CellTrackData", "", "", "none", nullptr},
    {&W::toggleDrawSurfaceAct, "draw surface", "", "checked", "none", nullptr},
    {&W::toggleDrawTracksAct, "draw tracks", "", "checked", "none", nullptr},
    {&W::toggleDrawAllTracksAct, "draw all tracks", "", "checked", "none", nullptr},
    {&W::loadOsteoclastDataAct, "load microscopy data", "", "", "File 1", nullptr},
    {&W::saveOsteoclastDataAct, "save segmentation results", "", "", "File 2", nullptr},
    {&W::butlerOsteoclastDataAct, "initiate butler", "", "", "Analyze 4", nullptr},
    {&W::segmentAnalyzeAct, "Segment/compute interfaces", "", "", "Analyze 1", nullptr},
    {&W::clusterSegmentationAct, "Cluster segmentation", "", "", "Analyze 2", nullptr},
    {&W::analyzeTimeCourseAct, "Analyze time course data", "", "", "Analyze 3", nullptr},
    {&W::toggleVolumewireIconAct, "&", "", "", "tool bar 1",
     "toggle drawing whole/single element wire grid"},
    {&W::toggleSurfwireIconAct, "&", "", "", "tool bar 2",
     "toggle drawing surface wire grid on/off"},
    {&W::toggleInnerSurfFilledIconAct, "&", "", "", "tool bar 3",
     "toggle drawing inner surfaces as wire/filled polygons"},
    {&W::toggleNeighborsIconAct, "&", "", "", "tool bar 4",
     "toggle drawing neighboring voronoi cells on/off"},
};

// Where the window shows an action: a menu and its position among the
// entries (separators not counted), a tool-bar position after the slider,
// or "none".
QString placeOf(ControlWidget& w, QAction* action) {
  // Gathers every place instead of stopping at the first. An action that sits in two menus yields
  // something like "File 3 and Analyze 1", which equals no row of the table and so fails with both
  // places in the message.
  QStringList places;
  // The settings menu is searched although the menu bar does not offer it, which is why rows can
  // expect "Settings 1" to "Settings 3".
  const std::pair<QMenu*, QString> menus[] = {{w.settingsMenu, "Settings"},
                                              {w.fileMenu, "File"},
                                              {w.analyzeMenu, "Analyze"},
                                              {w.infoMenu, "Info"}};
  for (const auto& [menu, name] : menus) {
    int position = 0;
    for (QAction* entry : menu->actions()) {
      // Qt stores separators as actions in the same list, so they are passed over before the count
      // goes up. In the file menu "E&xit" is the sixth action, but two of those before it are
      // separators, which makes it "File 4".
      if (entry->isSeparator()) continue;
      ++position;
      if (entry == action) places << QString("%1 %2").arg(name).arg(position);
    }
  }
  // The slider has an action of its own at index 0. Starting at 1 skips it and makes the index
  // equal to the position, so the first icon action is "tool bar 1".
  const QList<QAction*> tools = w.displayGridToolBar->actions();
  for (int i = 1; i < tools.size(); ++i)
    if (tools[i] == action) places << QString("tool bar %1").arg(i);
  // An action in none of the searched places may still have been added to some other widget.
  // "elsewhere" keeps that case apart from "none", and since no row expects it, the test fails.
  if (places.isEmpty()) return action->associatedWidgets().isEmpty() ? "none" : "elsewhere";
  return places.join(" and ");
}

// Qt's tool tip for an action without one of its own: its text, stripped.
QString derivedToolTip(QString text) { return text.remove("...").remove('&').trimmed(); }

// Walks the table and the window's children in step, so that one pass checks creation order,
// ownership, text, shortcut, state, tool tip and place of an action.
TEST(Actions, TableInCreationOrder) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  // Qt keeps children in the order they were created, which is what makes the comparison by index
  // possible. The search stops at direct children because menus and the tool bar own further
  // actions, such as the one that wraps the slider, and these would shift the rows.
  const QList<QAction*> created = w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
  // Has to be fatal: the loop reads created.at(row), which needs an index inside the list.
  ASSERT_EQ(created.size(), 61);
  int row = 0;
  for (const ExpectedAction& e : kExpected) {
    // The row number is needed beside the text, since the four icon actions all have the text "&".
    SCOPED_TRACE(e.text + std::string(" (row ") + std::to_string(row + 1) + ")");
    QAction* a = w.*e.field;
    // Stops here on a null member, because the checks below dereference it.
    ASSERT_NE(a, nullptr);
    // Compares addresses, not texts, so two actions with the same text cannot stand in for one
    // another.
    EXPECT_EQ(created.at(row), a) << "creation order";
    EXPECT_EQ(a->parent(), &w);
    EXPECT_EQ(a->text(), QString(e.text));
    // The portable form spells a shortcut the same on every platform, for example "Ctrl+L", where
    // the native form would vary.
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString(e.shortcut));
    const std::string state = e.state;
    // "checked" implies checkable, so both words count here. A row holds a single state word, so a
    // "disabled" action is expected to be neither checkable nor checked.
    EXPECT_EQ(a->isCheckable(), state == "c" || state == "checked");
    EXPECT_EQ(a->isChecked(), state == "checked");
    EXPECT_EQ(a->isEnabled(), state != "disabled");
    // For a row without a tool tip, "&Load Grid" must give "Load Grid" and " + membrane" must give
    // "+ membrane".
    EXPECT_EQ(a->toolTip(), e.toolTip ? QString(e.toolTip) : derivedToolTip(e.text));
    EXPECT_TRUE(a->statusTip().isEmpty());
    EXPECT_EQ(placeOf(w, a), QString(e.place));
    ++row;
  }
  // The flags start out false, in step with the disabled save and tetra grid actions above.
  // GridOperationsEnableTheirActionsAndSetTheFlags covers the change to true.
  EXPECT_FALSE(w.gridPresent);
  EXPECT_FALSE(w.tetragridPresent);
}

// Writes a separator as "-", so that a comparison of lists also fixes where the groups divide,
// which placeOf leaves out. Mnemonic marks stay in the text.
QStringList entries(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
  return out;
}

TEST(Menus, MenuBarTitlesAndEntriesWithSeparators) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  QStringList titles;
  for (QAction* a : w.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Analyze", "&Info"}));
  // value(0) gives a null pointer for an empty menu bar, where at(0) would abort. The titles alone
  // would not show that the first one really opens fileMenu.
  EXPECT_EQ(w.menuBar()->actions().value(0), w.fileMenu->menuAction());

  EXPECT_EQ(entries(w.fileMenu), QStringList({"load microscopy data", "save segmentation results",
                                              "-", "Load single image", "-", "E&xit"}));
  EXPECT_EQ(entries(w.analyzeMenu),
            QStringList({"Segment/compute interfaces", "Cluster segmentation", "-",
                         "Analyze time course data", "-", "initiate butler"}));
  EXPECT_EQ(entries(w.infoMenu), QStringList({"&About"}));

  // The settings menu exists but the menu bar does not offer it.
  EXPECT_EQ(w.settingsMenu->title(), "Settings");
  EXPECT_EQ(entries(w.settingsMenu),
            QStringList({"Set number of initial vertices", "Set recursive refinement",
                         "Set surface adjustment"}));
  // A menu is found in a menu bar through its menuAction, so this is the test for its absence.
  EXPECT_FALSE(w.menuBar()->actions().contains(w.settingsMenu->menuAction()));
  // As children of the window the menus are deleted together with it.
  for (QMenu* m : {w.settingsMenu, w.fileMenu, w.analyzeMenu, w.infoMenu})
    EXPECT_EQ(m->parent(), &w);
}

// Checks the bar from its own side, while the table test looks up where a given action sits.
TEST(ToolBar, SliderThenFourIconActions) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  QToolBar* bar = w.displayGridToolBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->windowTitle(), "DisplayGrid");
  EXPECT_EQ(w.toolBarArea(bar), Qt::TopToolBarArea);
  const QList<QAction*> tools = bar->actions();
  // Fatal because the code below indexes tools[0] to tools[4].
  ASSERT_EQ(tools.size(), 5);
  // A plain widget put into a tool bar is wrapped by Qt in a QWidgetAction. The cast shows that
  // the first entry is such a wrapper, and widgetForAction then shows that it wraps the slider.
  auto* sliderAction = qobject_cast<QWidgetAction*>(tools[0]);
  ASSERT_NE(sliderAction, nullptr);
  EXPECT_EQ(bar->widgetForAction(tools[0]), w.sweepSlider);
  EXPECT_EQ(w.sweepSlider->parentWidget(), bar);
  EXPECT_EQ(w.sweepSlider->orientation(), Qt::Horizontal);
  EXPECT_EQ(w.sweepSlider->minimum(), 0);
  // SliderValueChangesReachSweepslot in commands_test.cpp steps through this range and relies on
  // 30 being the end, so the two change together.
  EXPECT_EQ(w.sweepSlider->maximum(), 30);
  EXPECT_EQ(w.sweepSlider->value(), 0);
  // "&" marks no mnemonic: the visible text of the icon actions is empty.
  for (int i = 1; i < 5; ++i) {
    EXPECT_TRUE(tools[i]->iconText().isEmpty());
    // With an empty text, the icon is what the user has to recognise the button by.
    EXPECT_FALSE(tools[i]->icon().isNull());
  }
}

struct IconCase {
  const char* path;
  int width, height;
  bool alpha;
};

// Checks the image files first and then that the four actions carry them. The ":/" paths are read
// from Qt's resource system inside the program, so the working directory plays no part.
TEST(ToolBar, IconsAreCompiledIn) {
  RecordedWindow f;
  // The order must be that of the icons array below, since the last loop pairs the two by index.
  const IconCase cases[] = {{":/cellplusnucleus_icon.png", 200, 200, true},
                            {":/surfacewire_icon.png", 200, 194, true},
                            {":/surface_icon.png", 202, 200, false},
                            {":/neighbor_icon.png", 200, 200, false}};
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.path);
    const QImage image(c.path);
    // A path that cannot be read gives a null image, and the size and alpha checks would then only
    // repeat that failure.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
  }
  QAction* icons[] = {f.window->toggleVolumewireIconAct, f.window->toggleSurfwireIconAct,
                      f.window->toggleInnerSurfFilledIconAct, f.window->toggleNeighborsIconAct};
  // value(0) turns an icon without sizes into an invalid QSize, which fails the comparison instead
  // of aborting.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(icons[i]->icon().availableSizes().value(0), QSize(cases[i].width, cases[i].height));
}

// Any failed connection by signature shows as a warning at start-up.
QStringList g_warnings;
// Qt takes a plain function as message handler, so there is nowhere to capture a list and the
// messages go to a global one. Warnings and everything more severe are kept.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_warnings << message;
}

TEST(Actions, StartUpMakesEveryConnectionWithoutWarning) {
  // The list is global and would still hold messages from an earlier repetition of the test.
  g_warnings.clear();
  // The handler must be in place before the window is built, since that is when the connections
  // are made. The inner block also destroys the window before the old handler returns.
  QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
  { RecordedWindow f; }
  qInstallMessageHandler(previous);
  // Other warnings, for example from the platform, are let through, as this test is about
  // connections.
  for (const QString& m : g_warnings)
    EXPECT_FALSE(m.contains("QObject::connect")) << m.toStdString();
}

struct HostCase {
  quorvel::GridAction action;
  QAction* ControlWidget::*field;
};

// Drives the actions from the grid's side: the grid asks its window to enable an action, and the
// window's member must follow.
TEST(GridHost, GridOperationsEnableTheirActionsAndSetTheFlags) {
  RecordedWindow f;
  ControlWidget& w = *f.window;
  const HostCase cases[] = {
      {quorvel::GridAction::SaveGrid, &W::savegridAct},
      {quorvel::GridAction::ComputeTetraGrid, &W::computetetragridAct},
      {quorvel::GridAction::GenerateVolumeGrid, &W::surfanygeom_volumeAct},
      {quorvel::GridAction::GenerateDualVoronoiGrid, &W::surfanygeomAct},
  };
  ASSERT_NE(w.grid, nullptr);
  for (const HostCase& c : cases) {
    SCOPED_TRACE((w.*c.field)->text().toStdString());
    // Checked inside the loop, just before the call, so it also shows that the earlier cases did
    // not enable this action. Enabling SaveGrid, for instance, has to leave ComputeTetraGrid
    // disabled.
    EXPECT_FALSE((w.*c.field)->isEnabled());
    // Through the grid's own back-pointer, as the grid operations do it.
    w.grid->enableHostAction(c.action);
    EXPECT_TRUE((w.*c.field)->isEnabled());
  }
  w.grid->markGridPresent();
  EXPECT_TRUE(w.gridPresent);
  // The two flags are independent: marking the grid must not mark the tetra grid, hence the check
  // between the two calls.
  EXPECT_FALSE(w.tetragridPresent);
  w.grid->markTetragridPresent();
  EXPECT_TRUE(w.tetragridPresent);
}

}  // namespace
