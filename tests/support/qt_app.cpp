/*
 * Hands out the application object, building it when none exists yet.
 */
#include "support/qt_app.h"

#include <QApplication>

QApplication& ensureQtApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  // QApplication keeps referring to argc and argv, so they must outlive it.
  static int argc = 1;
  static char name[] = "quorvel-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
