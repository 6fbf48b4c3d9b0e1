// The main window's commands against the real OpenGL view under an X server:
// view toggles and indices, the data-graph windows, and what the window's end
// takes with it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <functional>

#include "platform/prompts.h"
#include "shell/control_widget.h"
#include "shell/startup.h"
#include "view/core/gl_graphics.h"
#include "view/datagraph/datagraph.h"

namespace {

// Starts the program interactively (the tracker's first dialog cancelled),
// runs body on the main window before the event loop, then ends the loop.
void runInteractive(quorvel::ScriptedPrompts& prompts,
                    const std::function<void(ControlWidget&)>& body) {
  quorvel::ScopedPrompts scope(prompts);
  StartupHooks hooks;
  hooks.beforeEventLoop = [&](ControlWidget* w, QSplashScreen*) {
    prompts.calls.clear();
    body(*w);
    QTimer::singleShot(0, [] { QApplication::quit(); });
  };
  int argc = 1;
  char prog[] = "quorvel";
  char* argv[] = {prog, nullptr};
  runQuorvel(argc, argv, hooks);
}

TEST(ViewCommands, TogglesAndIndicesReachTheView) {
  quorvel::ScriptedPrompts prompts;
  runInteractive(prompts, [&](ControlWidget& w) {
    GLGraphics* view = w.glGraphics;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->grid, w.grid) << "the view draws the window's grid";

    const bool lighting = view->lighting;
    w.toggleLightingAct->trigger();
    EXPECT_EQ(view->lighting, !lighting);

    w.toggleClipPlane0OnAct->trigger();
    EXPECT_TRUE(view->clipPlane0On);
    w.toggleClipPlane0OnAct->trigger();
    EXPECT_FALSE(view->clipPlane0On);

    w.togglesurfonAct->trigger();
    EXPECT_TRUE(view->surfaceOn);
    w.togglegridonAct->trigger();
    EXPECT_FALSE(view->surfaceOn);

    EXPECT_FALSE(view->dataRenderingOn);
    w.toggleDataRenderingonAct->trigger();
    EXPECT_TRUE(view->dataRenderingOn);
    w.toggleDataRenderingonAct->trigger();
    EXPECT_TRUE(view->dataRenderingOn) << "it only ever switches on";

    w.sweepSlider->setValue(3);
    EXPECT_EQ(GLGraphics::zintnb, 3);

    prompts.answer(7).cancel();
    w.setZintxxAct->trigger();
    EXPECT_EQ(view->zint, 7);
    w.setZintxxAct->trigger();
    EXPECT_EQ(view->zint, 7) << "a cancelled dialog keeps the index";
  });
}

TEST(DataGraph, EachRequestOpensAFurtherWindowAndTheWindowsEndWithTheMainWindow) {
  quorvel::ScriptedPrompts prompts;
  runInteractive(prompts, [&](ControlWidget& w) {
    QMetaObject::invokeMethod(&w, "drawdatagraph");
    QPointer<datagraph> first = w.dataGraph;
    QMetaObject::invokeMethod(&w, "drawdatagraph");
    QPointer<datagraph> second = w.dataGraph;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    for (datagraph* g : {first.data(), second.data()}) {
      EXPECT_TRUE(g->isVisible());
      EXPECT_TRUE(g->isWindow());
      EXPECT_EQ(g->size(), QSize(600, 800));
    }
    QPointer<GLGraphics> view = w.glGraphics;
    // The views read the grid: they go before it.
    delete &w;
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(view.isNull());
  });
}

}  // namespace
