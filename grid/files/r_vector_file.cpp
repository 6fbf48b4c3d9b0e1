/*
 * Streams one R vector to disk piece by piece: the constructor writes the head, append puts the
 * separator before every value but the first, and close adds the parenthesis. Once closed_ is set,
 * later calls, including the destructor's close, do nothing.
 */
#include "grid/files/r_vector_file.h"

#include "platform/log.h"

namespace quorvel {

RVectorFile::RVectorFile(const std::string& path, const std::string& head,
                         const std::string& separator)
    : path_(path), separator_(separator), out_(path, std::ios::out | std::ios::trunc) {
  if (!out_) {
    logStream() << "Could not create \"" << path_ << "\"." << endl;
    closed_ = true;
    return;
  }
  out_ << head;
}

RVectorFile::~RVectorFile() { close(); }

void RVectorFile::separate() {
  if (!first_) out_ << separator_;
  first_ = false;
}

void RVectorFile::append(double value) {
  if (closed_) return;
  separate();
  out_ << value;
}

void RVectorFile::append(int value) {
  if (closed_) return;
  separate();
  out_ << value;
}

void RVectorFile::close(bool lineEnd) {
  if (closed_) return;
  closed_ = true;
  out_ << ")";
  if (lineEnd) out_ << "\n";
  out_.close();
  if (!out_) logStream() << "Could not finish \"" << path_ << "\"." << endl;
}

}  // namespace quorvel
