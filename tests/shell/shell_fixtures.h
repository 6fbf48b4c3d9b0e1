// Shared by the main-window tests: one trace of what a command did, fed by a
// recorder behind the command seam and by scripted dialogs, and a main window
// built without a view.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "shell/command_targets.h"
#include "shell/control_widget.h"
#include "support/qt_app.h"

namespace shelltest {

using Trace = std::vector<std::string>;

// Records every forwarded call as "target.method" followed by its arguments
// in parentheses where the method takes any; grid calls answer from `results`.
class RecordingTargets : public quorvel::CommandTargets {
 public:
  explicit RecordingTargets(Trace& trace) : trace_(trace) {}

  std::map<std::string, int> results;  // grid method name -> result
  int areaFaults = 0;                  // gridIntegrityCheck's out-argument

  void segmentation(quorvel::SegmentationCall call, const quorvel::CallArgs& args) override {
    record("seg", quorvel::callName(call), args);
  }
  int grid(quorvel::GridCall call, const quorvel::CallArgs& args, int* out) override {
    const std::string name = quorvel::callName(call);
    record("grid", name.c_str(), args);
    if (out) *out = areaFaults;
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
  }
  void view(quorvel::ViewCall call, const quorvel::CallArgs& args) override {
    record("view", quorvel::callName(call), args);
  }

 private:
  // How many of the four argument fields each call passes: n = numbers,
  // s = names.
  static const char* shape(const std::string& name) {
    static const std::map<std::string, const char*> shapes = {
        {"trackCells", "nn"},
        {"openSurfaceTesselation", "s"},
        {"saveSurfaceTesselation", "s"},
        {"readQhullGrid", "s"},
        {"loadSimulationData", "ss"},
        {"surfaceGridIntegrityCheck", "nn"},
        {"savevoro", "s"},
        {"loadvoro", "s"},
        {"setDatasetIndex", "n"},
        {"gridIntegrityCheck", "n"},
        {"changeplane", "n"},
        {"showTimeCourse", "n"},
        {"drawtesselation_voronoi", "n"},
        {"updateSurfaceAndTracks", "n"},
        {"sweepslot", "n"},
        {"setZint", "n"},
    };
    auto it = shapes.find(name);
    return it == shapes.end() ? "" : it->second;
  }

  void record(const char* target, const char* name, const quorvel::CallArgs& args) {
    std::string line = std::string(target) + "." + name;
    const std::string s = shape(name);
    if (!s.empty()) {
      line += "(";
      int numbers = 0, names = 0;
      for (size_t i = 0; i < s.size(); ++i) {
        if (i) line += ",";
        if (s[i] == 'n')
          line += std::to_string(numbers++ == 0 ? args.a : args.b);
        else
          line += "\"" + (names++ == 0 ? args.name : args.name2).toStdString() + "\"";
      }
      line += ")";
    }
    trace_.push_back(line);
  }

  Trace& trace_;
};

// Scripted dialogs that also write "prompt.<kind>:<title>" into the trace.
class TracingPrompts : public quorvel::ScriptedPrompts {
 public:
  explicit TracingPrompts(Trace& trace) : trace_(trace) {}

  void information(QWidget* p, const QString& title, const QString& text) override {
    note("information", title);
    ScriptedPrompts::information(p, title, text);
  }
  void about(QWidget* p, const QString& title, const QString& text) override {
    note("about", title);
    ScriptedPrompts::about(p, title, text);
  }
  QString openFileName(QWidget* p, const QString& c, const QString& d, const QString& f) override {
    note("open", c);
    return ScriptedPrompts::openFileName(p, c, d, f);
  }
  QString saveFileName(QWidget* p, const QString& c, const QString& d, const QString& f) override {
    note("save", c);
    return ScriptedPrompts::saveFileName(p, c, d, f);
  }
  QString existingDirectory(QWidget* p, const QString& c, const QString& d) override {
    note("directory", c);
    return ScriptedPrompts::existingDirectory(p, c, d);
  }
  std::optional<int> integer(QWidget* p, const QString& t, const QString& l, int v, int lo, int hi,
                             int step) override {
    note("integer", t);
    return ScriptedPrompts::integer(p, t, l, v, lo, hi, step);
  }
  std::optional<double> number(QWidget* p, const QString& t, const QString& l, double v, double lo,
                               double hi, int decimals) override {
    note("number", t);
    return ScriptedPrompts::number(p, t, l, v, lo, hi, decimals);
  }

 private:
  void note(const char* kind, const QString& title) {
    trace_.push_back(std::string("prompt.") + kind + ":" + title.toStdString());
  }
  Trace& trace_;
};

// A main window without a view: built as for a batch run on a directory that
// does not exist, with the process exit replaced. Its commands are recorded
// into `trace` from the moment it is returned.
struct RecordedWindow {
  Trace trace;
  TracingPrompts prompts{trace};
  std::unique_ptr<quorvel::ScopedPrompts> scope;
  std::unique_ptr<ControlWidget> window;
  RecordingTargets* targets = nullptr;
  int exitStatus = -1;

  RecordedWindow() {
    ensureQtApp();
    scope = std::make_unique<quorvel::ScopedPrompts>(prompts);
    savedExit_ = ControlWidget::exitProcess;
    ControlWidget::exitProcess = [this](int status) { exitStatus = status; };
    window = std::make_unique<ControlWidget>(&ensureQtApp(),
                                             QStringLiteral("/nonexistent/quorvel-shell-test"), 0,
                                             QString(), 0, 0, 0.0, 0.0, 0);
    auto recorder = std::make_unique<RecordingTargets>(trace);
    targets = recorder.get();
    window->setCommandTargets(std::move(recorder));
    trace.clear();
    prompts.calls.clear();
  }
  ~RecordedWindow() {
    window.reset();
    ControlWidget::exitProcess = savedExit_;
  }

 private:
  std::function<void(int)> savedExit_;
};

}  // namespace shelltest
