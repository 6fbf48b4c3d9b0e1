// Every dialog and message box of the program goes through Prompts, so that
// tests can answer them from a script and an unattended batch run never waits
// for a click. A cancelled dialog answers an empty string or no value.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quorvel {

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal box with an OK button (QMessageBox::information).
  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
  // The About box (QMessageBox::about).
  virtual void about(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) = 0;
  virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                    const QString& dir) = 0;
  virtual std::optional<int> integer(QWidget* parent, const QString& title, const QString& label,
                                     int value, int min, int max, int step) = 0;
  virtual std::optional<double> number(QWidget* parent, const QString& title, const QString& label,
                                       double value, double min, double max, int decimals) = 0;
};

// The prompts in force: the Qt dialogs unless a test installed others.
Prompts& prompts();
// Installs prompts (not owned); nullptr restores the Qt dialogs.
void setPrompts(Prompts* p);

// Qt's dialogs. Without a display (offscreen or minimal platform) a box's text
// goes to standard error and every question is answered as cancelled.
class QtPrompts : public Prompts {
 public:
  void information(QWidget* parent, const QString& title, const QString& text) override;
  void about(QWidget* parent, const QString& title, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
  std::optional<int> integer(QWidget* parent, const QString& title, const QString& label, int value,
                             int min, int max, int step) override;
  std::optional<double> number(QWidget* parent, const QString& title, const QString& label,
                               double value, double min, double max, int decimals) override;

  // True when no dialog can be shown to a person.
  static bool headless();
};

// Answers from a script, in order, and records every call. An exhausted
// script answers as cancelled.
class ScriptedPrompts : public Prompts {
 public:
  struct Call {
    std::string kind;  // "information", "about", "open", "save", "directory", "integer", "number"
    QString title;     // title or caption
    QString text;      // text or label
    double value = 0, min = 0, max = 0;  // for integer and number
  };

  // Queue answers. A string answers file and directory questions, a number the
  // integer and number questions; cancel() answers the next question as cancelled.
  ScriptedPrompts& answer(const QString& s);
  ScriptedPrompts& answer(double v);
  ScriptedPrompts& cancel();

  std::vector<Call> calls;

  void information(QWidget* parent, const QString& title, const QString& text) override;
  void about(QWidget* parent, const QString& title, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override;
  QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
  std::optional<int> integer(QWidget* parent, const QString& title, const QString& label, int value,
                             int min, int max, int step) override;
  std::optional<double> number(QWidget* parent, const QString& title, const QString& label,
                               double value, double min, double max, int decimals) override;

 private:
  struct Answer {
    bool cancelled = false;
    bool isString = false;
    QString s;
    double v = 0;
  };
  std::deque<Answer> answers_;
  std::optional<Answer> next();
};

// Installs prompts for the lifetime of the object (tests).
class ScopedPrompts {
 public:
  explicit ScopedPrompts(Prompts& p);
  ~ScopedPrompts();
  ScopedPrompts(const ScopedPrompts&) = delete;
  ScopedPrompts& operator=(const ScopedPrompts&) = delete;

 private:
  Prompts* previous_;
};

}  // namespace quorvel
