/*
 * Holds the process-wide stream pointer behind the progress lines; null stands for std::cout, so
 * nothing needs installing at start-up.
 */
#include "platform/log.h"

#include <QString>
#include <iostream>

namespace quorvel {
namespace {
std::ostream* g_stream = nullptr;
}

std::ostream& logStream() { return g_stream ? *g_stream : std::cout; }

void setLogStream(std::ostream* stream) { g_stream = stream; }

std::ostream& endl(std::ostream& os) {
  os.put('\n');
  os.flush();
  return os;
}

// Keeping the old pointer lets captures nest; they must end in reverse order to restore the right
// stream.
ScopedLogCapture::ScopedLogCapture(std::ostream& target) : previous_(g_stream) {
  g_stream = &target;
}

ScopedLogCapture::~ScopedLogCapture() { g_stream = previous_; }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }
std::string quoted(const char* name) { return quoted(std::string(name)); }
std::string quoted(const QString& name) { return quoted(name.toLocal8Bit().toStdString()); }

}  // namespace quorvel
