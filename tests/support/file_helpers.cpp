/*
 * Reads and writes whole files and cuts text into lines, both line splitters sharing one rule for
 * the final line end.
 */
#include "support/file_helpers.h"

#include <QFile>

QByteArray readFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A short write gives false, just like a failed open.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

namespace {
QStringList withoutFinalEmpty(QStringList lines) {
  // Splitting "a\n" leaves an empty entry after "a". Only one is dropped, so "a\n\n" keeps its
  // blank line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}
}  // namespace

QStringList readTextLines(const QString& path) {
  return withoutFinalEmpty(QString::fromUtf8(readFileBytes(path)).split('\n'));
}

QStringList splitOutputLines(const std::string& text) {
  return withoutFinalEmpty(QString::fromStdString(text).split('\n'));
}

qint32 bigEndianInt32At(const QByteArray& b, qint64 o) {
  // Unsigned bytes prevent sign extension into the higher bits. Four bytes must exist from o on.
  const auto* u = reinterpret_cast<const unsigned char*>(b.constData() + o);
  return static_cast<qint32>((quint32(u[0]) << 24) | (quint32(u[1]) << 16) |
                             (quint32(u[2]) << 8) | quint32(u[3]));
}
