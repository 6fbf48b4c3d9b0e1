// The program's start: command line, OpenGL check, splash screen, main window
// and event loop. `main` only forwards here so tests can inject the checks.
#pragma once

#include <functional>

class ControlWidget;
class QSplashScreen;

struct StartupHooks {
  // Whether the window system offers OpenGL; QGLFormat::hasOpenGL by default.
  std::function<bool()> hasOpenGL;
  // Called right before the event loop starts (tests inspect the windows and
  // schedule the end of the loop); the splash is null in batch mode.
  std::function<void(ControlWidget*, QSplashScreen*)> beforeEventLoop;
};

// Runs the program; returns the event loop's status (interactive mode). Batch
// mode ends the process from inside the main window's constructor.
int runQuorvel(int& argc, char** argv, const StartupHooks& hooks = StartupHooks());
