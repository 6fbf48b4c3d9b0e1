// Progress lines. Every subsystem writes its lines to one stream (standard
// output unless a test redirects it); each line ends with a newline and a flush
// so an interrupted batch run still shows how far it got.
#pragma once

#include <ostream>
#include <string>

class QString;

namespace quorvel {

// The stream progress lines go to; std::cout by default.
std::ostream& logStream();
// Redirects progress lines (tests); nullptr restores std::cout.
void setLogStream(std::ostream* stream);

// Newline and flush: the end of every progress line.
std::ostream& endl(std::ostream& os);

// A file name in double quotes, as the lines that name a file show it (a
// QString in the local 8-bit encoding).
std::string quoted(const std::string& name);
std::string quoted(const char* name);
std::string quoted(const QString& name);

// Scoped redirection for tests.
class ScopedLogCapture {
 public:
  explicit ScopedLogCapture(std::ostream& target);
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

 private:
  std::ostream* previous_;
};

}  // namespace quorvel
