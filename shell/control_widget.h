// ControlWidget: the main window. It creates the image-analysis widget, the
// grid and (interactive mode) the OpenGL view, builds the actions, menus and
// tool bar, and runs batch or interactive start-up. Its slots are the user
// commands: most forward to the image-analysis widget, the grid or the view
// (through CommandTargets), a few do their own work.
#pragma once

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "grid/grid_host.h"
#include "shell/command_targets.h"

// Forward declarations are enough because the class holds only pointers to these types, which
// keeps their headers out of every file that includes this one.
class QAction;
class QMenu;
class QSlider;
class QToolBar;
class GLGraphics;
class SurfaceTesselation;
class VoronoiGrid;
class datagraph;

// QMainWindow has to stay the first base, since Qt's meta-object compiler expects the QObject
// branch first under multiple inheritance. GridHost is the narrow side through which grid code
// reaches the window.
class ControlWidget : public QMainWindow, public quorvel::GridHost {
  Q_OBJECT

 public:
  // An empty dataDirectory selects interactive mode. Any other value runs the batch analysis
  // before the constructor returns, and with the default exitProcess the process ends there.
  ControlWidget(QApplication* application, QString dataDirectory, int sliceCount, QString fileStem,
                int greenThreshold, int blueThreshold, double greenThresholdParameter,
                double blueThresholdParameter, int minComponentSize);
  // Deletes the windows that read the grid, then the grid.
  ~ControlWidget() override;

  // How the batch run ends the process; std::exit unless a test replaces it.
  static std::function<void(int)> exitProcess;

  // GridHost: what grid operations may change on the main window.
  void enableGridAction(quorvel::GridAction action) override;
  // Only stores the flag; no action is enabled or disabled by it. The same holds for
  // setTetragridPresent.
  void setGridPresent(bool present) override;
  void setTetragridPresent(bool present) override;

  // The objects the forwarding commands call; tests install recorders, and
  // nullptr restores the live objects.
  void setCommandTargets(std::unique_ptr<quorvel::CommandTargets> targets);

  // --- fields ---
  QApplication* application = nullptr;
  // Owned by the window: created in the constructor before the view that draws it, deleted last in
  // the destructor.
  VoronoiGrid* grid = nullptr;
  // Null in batch mode, so check it before direct use. It is created without a parent widget,
  // which is why the destructor deletes it explicitly.
  GLGraphics* glGraphics = nullptr;
  // The destructor frees data-graph windows through dataGraphs_, not through this pointer, so a
  // window known only here would not be deleted before the grid.
  datagraph* dataGraph = nullptr;
  // Set early in the constructor and then made the central widget, which passes ownership to
  // QMainWindow.
  SurfaceTesselation* surfaceTesselation = nullptr;
  QSlider* sweepSlider = nullptr;

  // --- actions, in creation order ---
  QAction* tesselatesurfaceAct = nullptr;
  QAction* loadimage_overlapAct = nullptr;
  QAction* loadimageAct = nullptr;
  QAction* loadsingleimageAct = nullptr;
  QAction* loadsurfaceAct = nullptr;
  QAction* loadsurfaceforgridgenAct = nullptr;
  QAction* savesurfaceAct = nullptr;
  // Enabled by GridAction::GenerateDualVoronoiGrid. Its volume counterpart below answers to
  // GenerateVolumeGrid.
  QAction* surfanygeomAct = nullptr;
  QAction* surfanygeom_volumeAct = nullptr;
  QAction* integritycheckAct = nullptr;
  QAction* displayparamsAct = nullptr;
  QAction* setelementnumberAct = nullptr;
  QAction* setrefinementAct = nullptr;
  QAction* setsurfaceadjustmentAct = nullptr;
  QAction* loadgridAct = nullptr;
  // Enabled by GridAction::SaveGrid through enableGridAction.
  QAction* savegridAct = nullptr;
  QAction* exitAct = nullptr;
  QAction* generategridAct = nullptr;
  // Enabled by GridAction::ComputeTetraGrid through enableGridAction.
  QAction* computetetragridAct = nullptr;
  QAction* togglegridonAct = nullptr;
  QAction* toggleVolumewireAct = nullptr;
  QAction* toggleSurfwireAct = nullptr;
  QAction* toggleVerticesAct = nullptr;
  QAction* toggleExtracellularGridAct = nullptr;
  QAction* togglesurfonAct = nullptr;
  QAction* renderVoronoiOnAct = nullptr;
  QAction* renderTetraOnAct = nullptr;
  QAction* toggleScreenModeAct = nullptr;
  QAction* loadsimulationresultdataAct = nullptr;
  QAction* toggleDataRenderingonAct = nullptr;
  QAction* setcheckstatus_membraneAct = nullptr;
  QAction* setcheckstatus_gridlayerAct = nullptr;
  QAction* setcheckstatus_wholegridAct = nullptr;
  QAction* vtkvisualAct = nullptr;
  QAction* setcheckstatus_surfaceWireAct = nullptr;
  QAction* aboutAct = nullptr;
  QAction* toggleClipPlane0OnAct = nullptr;
  QAction* toggleClipPlane1OnAct = nullptr;
  QAction* toggleClipPlane2OnAct = nullptr;
  QAction* toggleClipPlaneFixAct = nullptr;
  QAction* toggleMoveClipPlaneAct = nullptr;
  QAction* toggleSurfaceFillingAct = nullptr;
  QAction* toggleBlendingAct = nullptr;
  QAction* toggleLightingAct = nullptr;
  QAction* selectionToolAct = nullptr;
  QAction* setZintxxAct = nullptr;
  QAction* analyzeCellTracksAct = nullptr;
  QAction* renderCellTracksAct = nullptr;
  QAction* toggleDrawSurfaceAct = nullptr;
  QAction* toggleDrawTracksAct = nullptr;
  QAction* toggleDrawAllTracksAct = nullptr;
  QAction* loadOsteoclastDataAct = nullptr;
  QAction* saveOsteoclastDataAct = nullptr;
  QAction* butlerOsteoclastDataAct = nullptr;
  QAction* segmentAnalyzeAct = nullptr;
  QAction* clusterSegmentationAct = nullptr;
  QAction* analyzeTimeCourseAct = nullptr;
  QAction* toggleVolumewireIconAct = nullptr;
  QAction* toggleSurfwireIconAct = nullptr;
  QAction* toggleInnerSurfFilledIconAct = nullptr;
  QAction* toggleNeighborsIconAct = nullptr;

  QToolBar* displayGridToolBar = nullptr;
  QMenu* fileMenu = nullptr;
  QMenu* analyzeMenu = nullptr;
  QMenu* infoMenu = nullptr;
  QMenu* settingsMenu = nullptr;
  // Kept apart from the grid pointer, which is non-null from construction on and so says nothing
  // about whether a grid is present. The constructor starts both flags at false, and GridHost
  // calls change them.
  bool gridPresent = false;
  bool tetragridPresent = false;

 public slots:
  // Qt identifies slots by name and parameter list, so a change to either must be carried over to
  // the connections. A connection made with the SLOT macro fails only at run time.
  void clusterSegmentation();
  void loadsingleimage();
  void changeplane(int zint);
  void surface1();
  void drawdatagraph();
  void start();
  void changetimepoint(int timepoint);
  void save();
  void setdegreeofstrangeness(int degstrange);
  void gridStatistics();
  void generategrid();
  void drawVoronoi();
  void drawPoints();
  void finitevolume();
  void readgrid();
  void loadsimulationresultdata();
  void togglegridon();
  void togglesurfon();
  // ViewCall::setDataRenderingOn, on the live targets, writes true each time and does not flip the
  // field.
  void toggleDataRenderingon();
  void toggleFVdisplay();
  void vtkvisual();
  void testgridintegrity();
  void savegrid();
  void loadgrid();
  void analyzeTimeCourse();
  void setcheckstatus_gridlayer();
  void setcheckstatus_wholegrid();
  void setcheckstatus_membrane();
  void toggletimespace();
  // The live GridCall of this name hands CallArgs::a to the grid and does nothing while the grid
  // is null.
  void setDatasetIndex(int);
  void toggleScreenMode();
  void toggleVolumewire();
  void toggleSurfwire();
  void toggleExtracellularGrid();
  void toggleNeighbors();
  void toggleInnerSurfFilled();
  void computetetragrid();
  void toggleVertices();
  void setsurfaceadjustment();
  void setrefinement();
  void setelementnumber();
  void displayparams();
  void surfanygeom();
  void surfanygeom_volume();
  void selectionTool();
  void setZintxx();
  void renderCellTracks();
  void analyzeCellTracks();
  void renderVoronoiOn();
  void renderTetraOn();
  void about();
  // The live ViewCall of this name has no effect in batch mode, where there is no view.
  void sweepslot(int);
  void integritycheck();
  void tesselatesurface();
  void loadimage();
  void loadimage_overlap();
  void loadsurface();
  void savesurface();
  void loadsurfaceforgridgen();
  void toggleClipPlane0On();
  void toggleClipPlane1On();
  void toggleClipPlane2On();
  void toggleClipPlaneFix();
  void toggleMoveClipPlane();
  void toggleBlending();
  void toggleLighting();
  void toggleSurfaceFilling();
  void toggleDrawSurface();
  void toggleDrawTracks();
  void toggleDrawAllTracks();
  void loadOsteoclastData();
  void saveOsteoclastData();
  void butlerOsteoclastData();
  void segmentAnalyze();

 private:
  // The constructor runs these three once, in this order, after the objects above are created. In
  // batch mode glGraphics is still null at that point, so they cannot count on a view.
  void createActions();
  void createMenus();
  void createToolBars();

  // Never null once the constructor has set it, as setCommandTargets replaces a null argument with
  // live targets. It is destroyed after the destructor body, when grid and glGraphics are already
  // null.
  std::unique_ptr<quorvel::CommandTargets> targets_;
  // Every data-graph window opened, so that they go before the grid they read.
  QList<QPointer<datagraph>> dataGraphs_;
};
