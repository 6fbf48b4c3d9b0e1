// ControlWidget: the main window. It creates the image-analysis widget, the
// OpenGL view (interactive mode) and the grid, builds the actions, menus and
// tool bar, and runs batch or interactive start-up. Its slots forward user
// requests to the subsystems.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QString>
#include <functional>

#include "grid/grid_host.h"

class QAction;
class QMenu;
class QSlider;
class QToolBar;
class GLGraphics;
class SurfaceTesselation;
class VoronoiGrid;
class datagraph;

class ControlWidget : public QMainWindow, public quorvel::GridHost {
  Q_OBJECT

 public:
  ControlWidget(QApplication* application, QString dataDirectory, int sliceCount,
                QString fileStem, int greenThreshold, int blueThreshold,
                double greenThresholdParameter, double blueThresholdParameter,
                int minComponentSize);
  ~ControlWidget() override;

  // How the batch run ends the process; std::exit unless a test replaces it.
  static std::function<void(int)> exitProcess;

  // GridHost: what grid operations may change on the main window.
  void enableGridAction(quorvel::GridAction action) override;
  void setGridPresent(bool present) override;
  void setTetragridPresent(bool present) override;

  // --- fields ---
  QApplication* application = nullptr;
  VoronoiGrid* grid = nullptr;
  GLGraphics* glGraphics = nullptr;
  datagraph* dataGraph = nullptr;
  SurfaceTesselation* surfaceTesselation = nullptr;
  QSlider* sweepSlider = nullptr;

  // --- actions ---

  QToolBar* displayGridToolBar = nullptr;
  QMenu* fileMenu = nullptr;
  QMenu* analyzeMenu = nullptr;
  QMenu* infoMenu = nullptr;
  QMenu* settingsMenu = nullptr;
  bool gridPresent = false;
  bool tetragridPresent = false;

  // --- slots ---

 private:
  void createActions();
  void createMenus();
  void createToolBars();
};
