// Small file and text helpers for tests that check written files byte by byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

// The whole file; empty when it cannot be read.
QByteArray readFileBytes(const QString& path);
// Creates or truncates the file with these bytes.
bool writeFileBytes(const QString& path, const QByteArray& bytes);
// Lines of a UTF-8 text file, without their line ends.
QStringList readTextLines(const QString& path);
// Lines of captured output, without their line ends.
QStringList splitOutputLines(const std::string& text);
// The big-endian int32 at a byte offset.
qint32 bigEndianInt32At(const QByteArray& bytes, qint64 offset);
