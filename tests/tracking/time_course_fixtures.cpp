/*
 * Builds info-file bytes for the tracker tests and puts them on disk: infoBytes lays out a count
 * and its records, passing the int32 values through put32, and writeFile stores the result.
 */
#include "time_course_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tctest {

void put32(QByteArray& bytes, qint32 v) {
  // Shifting the unsigned value keeps the bytes of negatives well defined: -7 becomes ff ff ff f9.
  const quint32 u = static_cast<quint32>(v);
  bytes.append(static_cast<char>((u >> 24) & 0xff));
  bytes.append(static_cast<char>((u >> 16) & 0xff));
  bytes.append(static_cast<char>((u >> 8) & 0xff));
  bytes.append(static_cast<char>(u & 0xff));
}

QByteArray infoBytes(qint32 count, const std::vector<Rec>& records) {
  QByteArray b;
  put32(b, count);
  for (const Rec& r : records) {
    b.append(static_cast<char>(r.interfacing));
    put32(b, r.area);
    put32(b, r.x);
    put32(b, r.y);
    put32(b, r.z);
    put32(b, r.volume);
  }
  return b;
}

QByteArray infoBytes(const std::vector<Rec>& records) {
  return infoBytes(static_cast<qint32>(records.size()), records);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A short write counts as failure too.
  return f.write(bytes) == bytes.size();
}

}  // namespace tctest
