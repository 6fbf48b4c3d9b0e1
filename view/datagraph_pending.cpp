// The data-graph window's contents are still to come; the main window can
// already open it.
#include "view/datagraph.h"

datagraph::datagraph(QWidget* parent, VoronoiGrid*) : QWidget(parent) {}
