// Interactive start: the splash is on screen while the main window is built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSplashScreen>
#include <QTimer>

#include "platform/prompts.h"
#include "shell/control_widget.h"
#include "shell/startup.h"

namespace {

// The About box comes up inside the main window's constructor: what is on
// screen then was shown before the main window was built.
class SplashWatchingPrompts : public quorvel::ScriptedPrompts {
 public:
  bool splashVisibleAtAbout = false;
  void about(QWidget* parent, const QString& title, const QString& text) override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QSplashScreen*>(w) && w->isVisible()) splashVisibleAtAbout = true;
    }
    ScriptedPrompts::about(parent, title, text);
  }
};

TEST(InteractiveStart, SplashIsShownBeforeTheMainWindowIsBuilt) {
  SplashWatchingPrompts prompts;  // no answers: the tracker's first dialog is cancelled
  quorvel::ScopedPrompts scope(prompts);
  StartupHooks hooks;
  hooks.beforeEventLoop = [](ControlWidget*, QSplashScreen*) {
    QTimer::singleShot(0, [] { QApplication::quit(); });
  };
  int argc = 1;
  char prog[] = "quorvel";
  char* argv[] = {prog, nullptr};
  EXPECT_EQ(runQuorvel(argc, argv, hooks), 0);
  ASSERT_FALSE(prompts.calls.empty());
  EXPECT_EQ(prompts.calls[0].kind, "about");
  EXPECT_TRUE(prompts.splashVisibleAtAbout);
}

}  // namespace
