#include "support/gl_window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "support/qt_app.h"

namespace {

// Generous: only a machine that never reaches the state waits this long.
constexpr int kTimeoutMs = 60000;

bool reached(QWidget& window, QSize size, const std::function<bool()>& ready) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr && handle->isExposed() && handle->size() == size &&
         window.size() == size && (!ready || ready());
}

}  // namespace

bool waitForWindowAt(QWidget& window, QSize size, const std::function<bool()>& ready) {
  ensureQtApp();
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // A round trip to the server first: every geometry and expose event it
    // sent before is then queued, and processed below.
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (reached(window, size, ready)) return true;
    if (timer.elapsed() > kTimeoutMs) return false;
    if (window.size() != size) window.resize(size);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
}

bool showAtSize(QWidget& window, QSize size, const std::function<bool()>& ready) {
  ensureQtApp();
  window.resize(size);
  window.show();
  return waitForWindowAt(window, size, ready);
}
