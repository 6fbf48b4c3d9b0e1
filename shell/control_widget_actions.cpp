// The main window's actions, menus and tool bar. The actions are one table
// (field, text, shortcut, state, slot) so that the whole vocabulary can be
// read at a glance; each action's triggered() goes to the slot of its row.
#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolBar>

#include "shell/control_widget.h"

namespace {

// These are bits: a row combines them in its state and createActions tests them with a mask, so a
// new value must be the next free power of two. kChecked is enough by itself, because
// createActions makes such an action checkable as well.
enum ActionState : unsigned {
  kPlain = 0,
  kCheckable = 1,
  kChecked = 2,  // checkable and initially checked
  // A disabled action is greyed out and its shortcut does not fire either, until setEnabled(true)
  // is called on it. savegridAct, for instance, starts this way.
  kDisabled = 4,
};

// One row describes one action. The pointer to member names the field without needing a window, so
// the table can be constant data; createActions applies it to the current object with this->*. The
// row owns nothing and holds only string literals.
struct ActionRow {
  QAction* ControlWidget::*field;
  const char* text;      // translated on use
  const char* shortcut;  // translated on use; nullptr for none
  unsigned state;
  // The signature is matched as a string at run time, so a misspelt slot compiles and shows up
  // only as a Qt warning. Slots take no parameter because triggered() is connected without its
  // checked flag; a slot that needs the check state has to ask the action for it.
  const char* slot;  // SLOT() signature; nullptr: connected elsewhere or not at all
};

// Marks the literal for Qt's translation tools and leaves it unchanged, as tr() cannot run in a
// static table. The context must be the class name, since that is where the tr() calls in
// createActions and createToolBars look the text up; under another context the untranslated text
// would appear.
#define TEXT(s) QT_TRANSLATE_NOOP("ControlWidget", s)
using W = ControlWidget;

// Creation order.
const ActionRow kActions[] = {
    {&W::tesselatesurfaceAct, TEXT("Parameterize/Tesselate Surface"), nullptr, kPlain,
     SLOT(tesselatesurface())},
    {&W::loadimage_overlapAct, TEXT("multi-cell overlap removal"), nullptr, kPlain,
     SLOT(loadimage_overlap())},
    {&W::loadimageAct, TEXT("Load Microscopy Data"), nullptr, kPlain, SLOT(loadimage())},
    {&W::loadsingleimageAct, TEXT("Load single image"), nullptr, kPlain, SLOT(loadsingleimage())},
    {&W::loadsurfaceAct, TEXT("Load Surface Triangulation"), nullptr, kPlain, SLOT(loadsurface())},
    {&W::loadsurfaceforgridgenAct, TEXT("Load Surface for Grid-Gen."), nullptr, kPlain,
     SLOT(loadsurfaceforgridgen())},
    {&W::savesurfaceAct, TEXT("Save Surface Tesselation"), nullptr, kPlain, SLOT(savesurface())},
    {&W::surfanygeomAct, TEXT("Generate Dual Voronoi Grid for Surface Parameterization"), nullptr,
     kDisabled, SLOT(surfanygeom())},
    {&W::surfanygeom_volumeAct, TEXT("Generate Volume Grid"), nullptr, kDisabled,
     SLOT(surfanygeom_volume())},
    {&W::integritycheckAct, TEXT("Check grid integrity"), nullptr, kPlain, SLOT(integritycheck())},
    {&W::displayparamsAct, TEXT("Display parameters"), nullptr, kPlain, SLOT(displayparams())},
    {&W::setelementnumberAct, TEXT("Set number of initial vertices"), nullptr, kPlain,
     SLOT(setelementnumber())},
    {&W::setrefinementAct, TEXT("Set recursive refinement"), nullptr, kPlain,
     SLOT(setrefinement())},
    {&W::setsurfaceadjustmentAct, TEXT("Set surface adjustment"), nullptr, kPlain,
     SLOT(setsurfaceadjustment())},
    {&W::loadgridAct, TEXT("&Load Grid"), TEXT("Ctrl+L"), kPlain, SLOT(loadgrid())},
    {&W::savegridAct, TEXT("&Save Grid"), TEXT("Ctrl+S"), kDisabled, SLOT(savegrid())},
    {&W::exitAct, TEXT("E&xit"), TEXT("Ctrl+x"), kPlain, nullptr},  // the application's quit()
    {&W::generategridAct, TEXT("Generate Grid"), nullptr, kPlain, SLOT(generategrid())},
    {&W::computetetragridAct, TEXT("Compute TetraGrid"), nullptr, kDisabled,
     SLOT(computetetragrid())},
    {&W::togglegridonAct, TEXT("&Grid"), TEXT("Ctrl+G"), kPlain, SLOT(togglegridon())},
    {&W::toggleVolumewireAct, TEXT("volume wire"), nullptr, kCheckable, SLOT(toggleVolumewire())},
    {&W::toggleSurfwireAct, TEXT("surface wire"), nullptr, kChecked, SLOT(toggleSurfwire())},
    {&W::toggleVerticesAct, TEXT("vertices"), nullptr, kChecked, SLOT(toggleVertices())},
    {&W::toggleExtracellularGridAct, TEXT("draw extracelluar"), nullptr, kPlain,
     SLOT(toggleExtracellularGrid())},
    {&W::togglesurfonAct, TEXT("&Surface"), TEXT("Ctrl+A"), kPlain, SLOT(togglesurfon())},
    {&W::renderVoronoiOnAct, TEXT("&voronoi grid"), TEXT("Ctrl+V"), kChecked,
     SLOT(renderVoronoiOn())},
    {&W::renderTetraOnAct, TEXT("&tetra grid"), TEXT("Ctrl+T"), kCheckable, SLOT(renderTetraOn())},
    {&W::toggleScreenModeAct, TEXT("&Fullscreen"), TEXT("Ctrl+F"), kCheckable,
     SLOT(toggleScreenMode())},
    {&W::loadsimulationresultdataAct, TEXT("loadSimData"), nullptr, kPlain,
     SLOT(loadsimulationresultdata())},
    {&W::toggleDataRenderingonAct, TEXT("DataRendering On"), nullptr, kPlain,
     SLOT(toggleDataRenderingon())},
    {&W::setcheckstatus_membraneAct, TEXT(" + membrane"), nullptr, kCheckable,
     SLOT(setcheckstatus_membrane())},
    {&W::setcheckstatus_gridlayerAct, TEXT(" + gridlayer"), nullptr, kCheckable,
     SLOT(setcheckstatus_gridlayer())},
    {&W::setcheckstatus_wholegridAct, TEXT(" + wholegrid"), nullptr, kCheckable,
     SLOT(setcheckstatus_wholegrid())},
    {&W::vtkvisualAct, TEXT("VTKVisualize"), nullptr, kPlain, SLOT(vtkvisual())},
    {&W::setcheckstatus_surfaceWireAct, TEXT(" + surfaceWire"), nullptr, kCheckable, nullptr},
    {&W::aboutAct, TEXT("&About"), nullptr, kPlain, SLOT(about())},
    {&W::toggleClipPlane0OnAct, TEXT("ClipPlane x On/Off"), nullptr, kCheckable,
     SLOT(toggleClipPlane0On())},
    {&W::toggleClipPlane1OnAct, TEXT("ClipPlane y On/Off"), nullptr, kCheckable,
     SLOT(toggleClipPlane1On())},
    {&W::toggleClipPlane2OnAct, TEXT("ClipPlane z On/Off"), nullptr, kCheckable,
     SLOT(toggleClipPlane2On())},
    {&W::toggleClipPlaneFixAct, TEXT("ClipPlane fix/rotate"), nullptr, kCheckable,
     SLOT(toggleClipPlaneFix())},
    {&W::toggleMoveClipPlaneAct, TEXT("ClipPlane moveable"), nullptr, kCheckable,
     SLOT(toggleMoveClipPlane())},
    {&W::toggleSurfaceFillingAct, TEXT("toggle Fill Surface On/Off"), nullptr, kPlain,
     SLOT(toggleSurfaceFilling())},
    {&W::toggleBlendingAct, TEXT("toggle Transparency On/Off"), nullptr, kPlain,
     SLOT(toggleBlending())},
    {&W::toggleLightingAct, TEXT("toggle Lighting On/Off"), nullptr, kPlain,
     SLOT(toggleLighting())},
    {&W::selectionToolAct, TEXT("select location"), nullptr, kCheckable, SLOT(selectionTool())},
    {&W::setZintxxAct, TEXT("Set zintxx"), nullptr, kPlain, SLOT(setZintxx())},
    {&W::analyzeCellTracksAct, TEXT("analyze CellTracks"), nullptr, kPlain,
     SLOT(analyzeCellTracks())},
    {&W::renderCellTracksAct, TEXT("render CellTrackData"), nullptr, kPlain,
     SLOT(renderCellTracks())},
    {&W::toggleDrawSurfaceAct, TEXT("draw surface"), nullptr, kChecked, SLOT(toggleDrawSurface())},
    {&W::toggleDrawTracksAct, TEXT("draw tracks"), nullptr, kChecked, SLOT(toggleDrawTracks())},
    {&W::toggleDrawAllTracksAct, TEXT("draw all tracks"), nullptr, kChecked,
     SLOT(toggleDrawAllTracks())},
    {&W::loadOsteoclastDataAct, TEXT("load microscopy data"), nullptr, kPlain,
     SLOT(loadOsteoclastData())},
    {&W::saveOsteoclastDataAct, TEXT("save segmentation results"), nullptr, kPlain,
     SLOT(saveOsteoclastData())},
    {&W::butlerOsteoclastDataAct, TEXT("initiate butler"), nullptr, kPlain,
     SLOT(butlerOsteoclastData())},
    {&W::segmentAnalyzeAct, TEXT("Segment/compute interfaces"), nullptr, kPlain,
     SLOT(segmentAnalyze())},
    {&W::clusterSegmentationAct, TEXT("Cluster segmentation"), nullptr, kPlain,
     SLOT(clusterSegmentation())},
    {&W::analyzeTimeCourseAct, TEXT("Analyze time course data"), nullptr, kPlain,
     SLOT(analyzeTimeCourse())},
};

// One tool-bar button. Unlike in ActionRow, the slot must not be null, because createToolBars
// connects it without a test. A slot may also belong to a row of kActions: toggleVolumewire and
// toggleSurfwire are reached from both tables through separate QAction objects.
struct IconActionRow {
  QAction* ControlWidget::*field;
  const char* icon;
  const char* toolTip;  // translated on use
  const char* slot;
};

// Tool-bar order, after the slider.
const IconActionRow kIconActions[] = {
    {&W::toggleVolumewireIconAct, ":/cellplusnucleus_icon.png",
     TEXT("toggle drawing whole/single element wire grid"), SLOT(toggleVolumewire())},
    {&W::toggleSurfwireIconAct, ":/surfacewire_icon.png",
     TEXT("toggle drawing surface wire grid on/off"), SLOT(toggleSurfwire())},
    {&W::toggleInnerSurfFilledIconAct, ":/surface_icon.png",
     TEXT("toggle drawing inner surfaces as wire/filled polygons"), SLOT(toggleInnerSurfFilled())},
    {&W::toggleNeighborsIconAct, ":/neighbor_icon.png",
     TEXT("toggle drawing neighboring voronoi cells on/off"), SLOT(toggleNeighbors())},
};

#undef TEXT

}  // namespace

// Creates one QAction per row and stores it in the row's field. It has to run before createMenus,
// which reads these fields. The window is the parent of each action and deletes it; menus and tool
// bars only refer to it.
void ControlWidget::createActions() {
  for (const ActionRow& row : kActions) {
    QAction* action = new QAction(tr(row.text), this);
    this->*row.field = action;
    // The shortcut goes through tr() too, so a translation may choose another key. Rows without
    // one hold nullptr and must not reach tr() or QKeySequence.
    if (row.shortcut) action->setShortcut(QKeySequence(tr(row.shortcut)));
    // Tests both bits, so a row with kChecked alone passes: 2 & (1 | 2) is 2. This must come
    // before setChecked(), which takes effect on a checkable action.
    if (row.state & (kCheckable | kChecked)) action->setCheckable(true);
    // Setting the mark from code emits toggled() but not triggered(), so the initial state calls
    // no slot. An action that starts checked therefore has to agree with the initial state of
    // whatever it switches.
    if (row.state & kChecked) action->setChecked(true);
    if (row.state & kDisabled) action->setEnabled(false);
    // Two rows carry no slot: exitAct, connected below to another receiver, and
    // setcheckstatus_surfaceWireAct, which only keeps its check mark.
    if (row.slot) connect(action, SIGNAL(triggered()), this, row.slot);
  }
  // Quitting is a slot of the application and not of this window, so it does not fit the table's
  // connect. It follows the loop because exitAct exists only from there on. Without an application
  // object the action is left unconnected.
  if (application) connect(exitAct, SIGNAL(triggered()), application, SLOT(quit()));
}

// Fills the menus from the fields set by createActions; addAction() takes the pointer as it is at
// the call, so the order of the two methods matters. Entries appear in the order they are added.
void ControlWidget::createMenus() {
  // Reached through no menu of the menu bar.
  settingsMenu = new QMenu(tr("Settings"), this);
  settingsMenu->addAction(setelementnumberAct);
  settingsMenu->addAction(setrefinementAct);
  settingsMenu->addAction(setsurfaceadjustmentAct);

  // The ampersand makes the next letter the keyboard mnemonic, here Alt+F. It is part of the
  // translated text, so each language can pick its own letter.
  fileMenu = new QMenu(tr("&File"), this);
  fileMenu->addAction(loadOsteoclastDataAct);
  fileMenu->addAction(saveOsteoclastDataAct);
  fileMenu->addSeparator();
  fileMenu->addAction(loadsingleimageAct);
  fileMenu->addSeparator();
  fileMenu->addAction(exitAct);

  analyzeMenu = new QMenu(tr("&Analyze"), this);
  analyzeMenu->addAction(segmentAnalyzeAct);
  analyzeMenu->addAction(clusterSegmentationAct);
  analyzeMenu->addSeparator();
  analyzeMenu->addAction(analyzeTimeCourseAct);
  analyzeMenu->addSeparator();
  analyzeMenu->addAction(butlerOsteoclastDataAct);

  infoMenu = new QMenu(tr("&Info"), this);
  infoMenu->addAction(aboutAct);

  // menuBar() creates the bar on its first use. The menus appear from left to right in this order
  // and stay children of the window, because addMenu() takes no ownership.
  menuBar()->addMenu(fileMenu);
  menuBar()->addMenu(analyzeMenu);
  menuBar()->addMenu(infoMenu);
}

// Builds the slider and the icon buttons. It creates its own actions and does not depend on
// createActions, but it must have run before loadsimulationresultdata, which appends a label to
// displayGridToolBar.
void ControlWidget::createToolBars() {
  displayGridToolBar = addToolBar(tr("DisplayGrid"));

  sweepSlider = new QSlider(Qt::Horizontal);
  displayGridToolBar->addWidget(sweepSlider);  // the tool bar takes it over
  // The slider has 31 positions, 0 to 30. The range is set before the signal is connected, so no
  // set-up step can reach sweepslot.
  sweepSlider->setRange(0, 30);
  connect(sweepSlider, SIGNAL(valueChanged(int)), this, SLOT(sweepslot(int)));

  for (const IconActionRow& row : kIconActions) {
    // The ":/" prefix names a Qt resource compiled into the program. A missing resource gives an
    // empty icon, not an error.
    QAction* action = new QAction(QIcon(QString::fromLatin1(row.icon)), tr("&"), this);
    this->*row.field = action;
    // Without this Qt would derive the tool tip from the action's text, which is a lone ampersand
    // here and would tell the user nothing.
    action->setToolTip(tr(row.toolTip));
    connect(action, SIGNAL(triggered()), this, row.slot);
  }
  // Reads back the fields that the loop above has filled, so it cannot come first. Buttons follow
  // the slider in table order.
  for (const IconActionRow& row : kIconActions) displayGridToolBar->addAction(this->*row.field);
}
