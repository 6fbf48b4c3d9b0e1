// Interactive start under a real X server: window order, the About text, the
// tracker after it, the splash closing on the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSplashScreen>
#include <QTimer>

#include "platform/prompts.h"
#include "shell/control_widget.h"
#include "shell/startup.h"
#include "view/core/gl_graphics.h"

namespace {

// Records what was on screen when the About box came up.
class WatchingPrompts : public quorvel::ScriptedPrompts {
 public:
  bool viewVisibleAtAbout = false;
  bool mainVisibleAtAbout = true;
  void about(QWidget* parent, const QString& title, const QString& text) override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<GLGraphics*>(w) && w->isVisible()) viewVisibleAtAbout = true;
      if (w == parent) mainVisibleAtAbout = w->isVisible();
    }
    ScriptedPrompts::about(parent, title, text);
  }
};

TEST(InteractiveStart, ViewFirstThenAboutThenTrackerThenMainWindow) {
  WatchingPrompts prompts;  // no answers: the tracker's first dialog is cancelled
  quorvel::ScopedPrompts scope(prompts);
  bool mainShown = false, splashShownBefore = false, splashClosed = false;
  StartupHooks hooks;
  hooks.beforeEventLoop = [&](ControlWidget* w, QSplashScreen* splash) {
    mainShown = w->isVisible();
    splashShownBefore = splash != nullptr;
    QTimer::singleShot(300, [&, splash] {
      splashClosed = splash && !splash->isVisible();
      QApplication::quit();
    });
  };
  int argc = 1;
  char prog[] = "quorvel";
  char* argv[] = {prog, nullptr};
  const int status = runQuorvel(argc, argv, hooks);
  EXPECT_EQ(status, 0);
  ASSERT_GE(prompts.calls.size(), 2u);
  EXPECT_EQ(prompts.calls[0].kind, "about");
  EXPECT_EQ(prompts.calls[0].title, "About");
  EXPECT_EQ(prompts.calls[0].text,
            "<b>Cell Track Analysis Module</b><p>Please select directories ...");
  // The tracker asks right after the About box.
  EXPECT_EQ(prompts.calls[1].kind, "directory");
  EXPECT_EQ(prompts.calls[1].title, "Select time course data base directory");
  EXPECT_TRUE(prompts.viewVisibleAtAbout);
  EXPECT_FALSE(prompts.mainVisibleAtAbout);
  EXPECT_TRUE(mainShown);
  EXPECT_TRUE(splashShownBefore);
  EXPECT_TRUE(splashClosed);
}

}  // namespace
