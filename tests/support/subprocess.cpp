/*
 * Starts the program under test in a fixed environment, waits for it and turns its output into
 * lines that containsInOrder can search.
 */
#include "support/subprocess.h"

#include <QProcess>

QString quorvelBinary() { return QProcessEnvironment::systemEnvironment().value("QUORVEL_BINARY"); }

ProcessResult runQuorvelProcess(const QStringList& args, const QString& workingDir, int timeoutMs) {
  ProcessResult r;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workingDir);
  p.start(quorvelBinary(), args);
  // A program that fails to start lands here too and counts as crashed. After kill, the second
  // wait lets the process end before its status and output are read.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.crashed = true;
  }
  r.crashed = r.crashed || p.exitStatus() != QProcess::NormalExit;
  r.exitCode = p.exitCode();
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  r.stdoutLines = out.split('\n');
  if (!r.stdoutLines.isEmpty() && r.stdoutLines.last().isEmpty()) r.stdoutLines.removeLast();
  r.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

bool containsInOrder(const QStringList& lines, const QStringList& expected, QString* missing) {
  int at = 0;
  for (const QString& e : expected) {
    while (at < lines.size() && lines.at(at) != e) ++at;
    if (at == lines.size()) {
      if (missing) *missing = e;
      return false;
    }
    // Stepping past the match means a line expected twice must also occur twice.
    ++at;
  }
  return true;
}
