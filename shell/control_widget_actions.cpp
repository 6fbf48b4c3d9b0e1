// The main window's actions, menus and tool bar.
#include "shell/control_widget.h"

void ControlWidget::createActions() {}

void ControlWidget::createMenus() {}

void ControlWidget::createToolBars() {}
