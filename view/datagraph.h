// datagraph: the window that plots simulation time courses of the
// application's grid. The main window opens one per request.
#pragma once

#include <QWidget>

class VoronoiGrid;

class datagraph : public QWidget {
  Q_OBJECT

 public:
  // grid: read by the plots, not owned.
  datagraph(QWidget* parent, VoronoiGrid* grid);
};
