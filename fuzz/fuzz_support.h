// What every fuzz target shares: a Qt application on the offscreen platform,
// progress lines sent nowhere, a scratch directory for the files the readers
// open by name, and the seed files some targets load as their fixed setting.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace quorvel::fuzz {

// Once per process: the application, the quiet log, the scratch directory.
void initialize();

// Path of a file in the scratch directory.
QString scratchPath(const QString& name);

// Creates or truncates the file with these bytes; aborts when it cannot, as
// a target that cannot lay out its input tests nothing.
void writeInput(const QString& path, const std::uint8_t* data, std::size_t size);
void writeInput(const QString& path, const QByteArray& bytes);

// A file of the seed corpus (fuzz/corpus/<reader>/<name>), aborting when it
// is missing.
QByteArray seedFile(const char* reader, const char* name);

// Stops the run with a message: a property the program relies on failed.
[[noreturn]] void fail(const char* what);

}  // namespace quorvel::fuzz
