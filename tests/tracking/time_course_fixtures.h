// Hand-laid "labelinfo_green.dat" bytes and time-course data bases for the
// tracker tests: a big-endian int32 count, then 21-byte records (one byte
// interfacing, then interface area, centre x, y, z and volume as big-endian
// int32), written here byte by byte rather than through any reader or writer
// of the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tctest {

struct Rec {
  int interfacing;  // the byte as stored
  int area;
  int x, y, z;
  int volume;
};

// The background record every real file starts with.
inline Rec background() { return {0, 0, 1000, 2000, 3000, 500}; }

// Appends v as four big-endian bytes.
void put32(QByteArray& bytes, qint32 v);
// A count followed by the records, exactly as given (the count need not match).
QByteArray infoBytes(qint32 count, const std::vector<Rec>& records);
// A count equal to the number of records.
QByteArray infoBytes(const std::vector<Rec>& records);
// Writes bytes to path, creating the directories on the way; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace tctest
