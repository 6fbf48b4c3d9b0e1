// RVectorFile: a text file holding one assignment of the R language,
// "name <-c(" followed by the values and ")". The generations write their
// per-pass movements in this form.
#pragma once

#include <fstream>
#include <string>

namespace quorvel {

class RVectorFile {
 public:
  // Creates (truncates) path and writes the head, e.g. "spmoved <-c(".
  // A file that cannot be created is reported once; the values then go
  // nowhere.
  RVectorFile(const std::string& path, const std::string& head, const std::string& separator);
  // Closes the vector (see close) if that has not happened.
  ~RVectorFile();
  RVectorFile(const RVectorFile&) = delete;
  RVectorFile& operator=(const RVectorFile&) = delete;

  // Appends a value in the stream's default format, after the separator
  // unless it is the first.
  void append(double value);
  void append(int value);
  // Writes ")" and, when lineEnd is set, a line end; reports a file that
  // could not be finished.
  void close(bool lineEnd = true);

 private:
  void separate();

  std::string path_;
  std::string separator_;
  std::ofstream out_;
  bool first_ = true;
  bool closed_ = false;
};

}  // namespace quorvel
