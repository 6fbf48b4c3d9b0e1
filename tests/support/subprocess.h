// Runs the built quorvel program as a child process and collects its output.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessResult {
  int exitCode = -1;
  bool crashed = false;
  QStringList stdoutLines;
  QString stderrText;
};

// Path of the quorvel binary (from the environment ctest sets).
QString quorvelBinary();

// Runs quorvel with the arguments in workingDir under the offscreen platform.
ProcessResult runQuorvelProcess(const QStringList& args, const QString& workingDir,
                                int timeoutMs = 120000);

// True when `expected` appears in `lines` in this order (other lines may come between).
bool containsInOrder(const QStringList& lines, const QStringList& expected, QString* missing);
