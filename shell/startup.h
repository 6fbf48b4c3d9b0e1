// The program's start: command line, OpenGL check, splash screen, main window
// and event loop. `main` only forwards here so tests can inject the checks.
#pragma once

#include <functional>

struct StartupHooks {
  // Whether the window system offers OpenGL; QGLFormat::hasOpenGL by default.
  std::function<bool()> hasOpenGL;
};

// Runs the program; returns the event loop's status (interactive mode). Batch
// mode ends the process from inside the main window's constructor.
int runQuorvel(int& argc, char** argv, const StartupHooks& hooks = StartupHooks());
