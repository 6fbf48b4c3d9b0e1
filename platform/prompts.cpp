/*
 * Routes messages and questions to the prompts in force and implements both kinds. prompts() picks
 * the installed object or the Qt one. QtPrompts checks headless() before it opens a dialog;
 * ScriptedPrompts adds each call to calls and, for a question, takes the answer from the front of
 * its queue. Message boxes use up no answer, so a script needs entries for questions only.
 */
#include "platform/prompts.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <iostream>

namespace quorvel {
namespace {
Prompts* g_prompts = nullptr;

void toStderr(const QString& title, const QString& text) {
  std::cerr << title.toLocal8Bit().constData() << ": " << text.toLocal8Bit().constData()
            << std::endl;
}
}  // namespace

Prompts& prompts() {
  // Built on the first call, even when other prompts are installed; g_prompts is looked at on each
  // call, so setPrompts takes effect at once.
  static QtPrompts qt;
  return g_prompts ? *g_prompts : qt;
}

void setPrompts(Prompts* p) { g_prompts = p; }

bool QtPrompts::headless() {
  // Without an application object Qt can't show a widget, so a run that creates none counts as
  // headless.
  if (!qApp) return true;
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void QtPrompts::information(QWidget* parent, const QString& title, const QString& text) {
  if (headless()) return toStderr(title, text);
  QMessageBox::information(parent, title, text);
}

void QtPrompts::about(QWidget* parent, const QString& title, const QString& text) {
  if (headless()) return toStderr(title, text);
  QMessageBox::about(parent, title, text);
}

QString QtPrompts::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) {
  // The comma runs toStderr first and then yields the empty string, the same answer a cancelled
  // file dialog gives.
  if (headless()) return toStderr(caption, dir), QString();
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtPrompts::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) {
  if (headless()) return toStderr(caption, dir), QString();
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtPrompts::existingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
  if (headless()) return toStderr(caption, dir), QString();
  return QFileDialog::getExistingDirectory(parent, caption, dir);
}

std::optional<int> QtPrompts::integer(QWidget* parent, const QString& title, const QString& label,
                                      int value, int min, int max, int step) {
  if (headless()) return toStderr(title, label), std::nullopt;
  bool ok = false;
  // getInt returns a number on cancel too, so only ok tells a cancelled dialog from an accepted
  // value.
  const int v = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<double> QtPrompts::number(QWidget* parent, const QString& title, const QString& label,
                                        double value, double min, double max, int decimals) {
  if (headless()) return toStderr(title, label), std::nullopt;
  bool ok = false;
  const double v = QInputDialog::getDouble(parent, title, label, value, min, max, decimals, &ok);
  if (!ok) return std::nullopt;
  return v;
}

// Returns *this so that a script can be chained, as in answer(3.0).cancel().
ScriptedPrompts& ScriptedPrompts::answer(const QString& s) {
  Answer a;
  a.isString = true;
  a.s = s;
  answers_.push_back(a);
  return *this;
}

ScriptedPrompts& ScriptedPrompts::answer(double v) {
  Answer a;
  a.v = v;
  answers_.push_back(a);
  return *this;
}

ScriptedPrompts& ScriptedPrompts::cancel() {
  Answer a;
  a.cancelled = true;
  answers_.push_back(a);
  return *this;
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::next() {
  if (answers_.empty()) return std::nullopt;
  Answer a = answers_.front();
  // The entry is removed before the cancelled check, so a cancellation uses up one question: after
  // cancel().answer(5.0) the first question gets no value and the second gets 5.
  answers_.pop_front();
  if (a.cancelled) return std::nullopt;
  return a;
}

void ScriptedPrompts::information(QWidget*, const QString& title, const QString& text) {
  calls.push_back({"information", title, text});
}

void ScriptedPrompts::about(QWidget*, const QString& title, const QString& text) {
  calls.push_back({"about", title, text});
}

QString ScriptedPrompts::openFileName(QWidget*, const QString& caption, const QString& dir,
                                      const QString&) {
  // Recorded before the answer is taken, so a question asked after the script has run out still
  // shows in calls.
  calls.push_back({"open", caption, dir});
  auto a = next();
  return a ? a->s : QString();
}

QString ScriptedPrompts::saveFileName(QWidget*, const QString& caption, const QString& dir,
                                      const QString&) {
  calls.push_back({"save", caption, dir});
  auto a = next();
  return a ? a->s : QString();
}

QString ScriptedPrompts::existingDirectory(QWidget*, const QString& caption, const QString& dir) {
  calls.push_back({"directory", caption, dir});
  auto a = next();
  return a ? a->s : QString();
}

std::optional<int> ScriptedPrompts::integer(QWidget*, const QString& title, const QString& label,
                                            int value, int min, int max, int) {
  calls.push_back({"integer", title, label, double(value), double(min), double(max)});
  auto a = next();
  if (!a) return std::nullopt;
  // Drops the fraction: a queued 2.9 answers 2.
  return static_cast<int>(a->v);
}

std::optional<double> ScriptedPrompts::number(QWidget*, const QString& title, const QString& label,
                                              double value, double min, double max, int) {
  calls.push_back({"number", title, label, value, min, max});
  auto a = next();
  if (!a) return std::nullopt;
  return a->v;
}

// previous_ is set before the body replaces g_prompts, so nested scopes each put back what they
// found; they must end in reverse order.
ScopedPrompts::ScopedPrompts(Prompts& p) : previous_(g_prompts) { g_prompts = &p; }
ScopedPrompts::~ScopedPrompts() { g_prompts = previous_; }

}  // namespace quorvel
