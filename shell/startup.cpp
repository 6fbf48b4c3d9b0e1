/*
 * Brings the program up in a fixed order: application object, command line, OpenGL check, optional
 * splash screen, main window, event loop. A non-empty data directory means batch mode and leaves
 * the splash out. The hooks, where set, replace the OpenGL check and run just before the loop.
 */
#include "shell/startup.h"

#include <QApplication>
#include <QGLFormat>
#include <QPixmap>
#include <QSplashScreen>
#include <memory>

#include "platform/log.h"
#include "shell/command_line.h"
#include "shell/control_widget.h"

using quorvel::endl;
using quorvel::logStream;

int runQuorvel(int& argc, char** argv, const StartupHooks& hooks) {
  // Comes before the parsing because QApplication removes Qt's own options from argc and argv.
  auto* app = new QApplication(argc, argv);
  logStream() << "TEST" << endl;

  const CommandLineValues v = parseCommandLine(commandLineValues(argc, argv));
  if (v.given) logStream() << "argv2=" << v.sliceCount << endl;

  const bool hasGL = hooks.hasOpenGL ? hooks.hasOpenGL() : QGLFormat::hasOpenGL();
  // qFatal() ends the process, so nothing below runs without OpenGL.
  if (!hasGL) qFatal("This system has no OpenGL support");
  logStream() << "System has OpenGL support !" << endl;

  const bool interactive = v.dataDirectory.isEmpty();
  std::unique_ptr<QSplashScreen> splash;
  if (interactive) {
    QPixmap pixmap(QStringLiteral("./splashgrid.png"));
    splash = std::make_unique<QSplashScreen>(pixmap);
    splash->show();
    app->processEvents();
  }

  // Parentless, as every window of the program; it lives until the process ends.
  auto* mainWindow = new ControlWidget(app, v.dataDirectory, v.sliceCount, v.fileStem,
                                       v.greenThreshold, v.blueThreshold, v.greenThresholdParameter,
                                       v.blueThresholdParameter, v.minComponentSize);
  mainWindow->show();
  if (splash) splash->finish(mainWindow);
  if (hooks.beforeEventLoop) hooks.beforeEventLoop(mainWindow, splash.get());

  const int status = app->exec();
  // The splash is a widget and must be destroyed while the application object still exists.
  splash.reset();
  delete app;
  return status;
}
