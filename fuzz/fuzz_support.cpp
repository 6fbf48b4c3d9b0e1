/*
 * Gives the fuzz targets one process-wide Qt application, a silent log and file helpers around a
 * scratch directory. initialize has to come first, because scratchPath dereferences the directory
 * pointer it sets. A file that cannot be opened or written in full ends in fail, which aborts so
 * that the fuzzer stops there.
 */
#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "platform/log.h"

namespace quorvel::fuzz {

namespace {

QTemporaryDir* scratch = nullptr;

}  // namespace

void initialize() {
  // The directory pointer doubles as the mark that setup has been done.
  if (scratch != nullptr) return;
  // Set before the application is constructed, since Qt picks its platform then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so they must outlive this call.
  static int argc = 1;
  static char name[] = "quorvel-fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // A stream without a buffer drops what it is given at no cost.
  static std::ostream nowhere(nullptr);
  setLogStream(&nowhere);
  scratch = new QTemporaryDir;
  if (!scratch->isValid()) fail("no scratch directory");
}

QString scratchPath(const QString& name) { return scratch->filePath(name); }

void writeInput(const QString& path, const std::uint8_t* data, std::size_t size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write an input file");
  // An empty input skips the write and leaves the truncated file at zero bytes.
  if (size > 0 && file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                      static_cast<qint64>(size))
    fail("cannot write an input file");
}

void writeInput(const QString& path, const QByteArray& bytes) {
  writeInput(path, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
             static_cast<std::size_t>(bytes.size()));
}

QByteArray seedFile(const char* reader, const char* name) {
  QFile file(QStringLiteral(QUORVEL_FUZZ_CORPUS "/%1/%2").arg(reader, name));
  if (!file.open(QIODevice::ReadOnly)) fail("a seed file is missing");
  return file.readAll();
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

}  // namespace quorvel::fuzz

// The font library keeps its cache until the process ends; that is not a
// leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
