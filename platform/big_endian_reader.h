// BigEndianReader: the records of the toolkit's big-endian data stream (int8,
// int32, IEEE double) read from bytes in memory or streamed from a device,
// with the bytes left known before each read, so that a file reader can check
// a count against them before it allocates or indexes. A read past the end
// fails, yields 0 and leaves the reader failed; later reads fail too.
#pragma once

#include <QByteArray>
#include <cstdint>

class QIODevice;

namespace quorvel {

class BigEndianReader {
 public:
  // Reads bytes (shared, not copied: QByteArray::fromRawData serves raw data).
  explicit BigEndianReader(const QByteArray& bytes);
  // Streams from device's current position in chunks. On a sequential device
  // the bytes left are not known: left() says INT64_MAX.
  explicit BigEndianReader(QIODevice& device);

  // Bytes not read yet.
  std::int64_t left() const;
  // No byte is left.
  bool atEnd() const;
  // No read has failed.
  bool ok() const { return !failed_; }

  bool int8(std::int8_t& v);
  bool int32(std::int32_t& v);
  bool real(double& v);
  // n values in a row; false when any of them is missing.
  bool int32s(std::int32_t* v, int n);
  bool reals(double* v, int n);
  // A count in 0..limit whose items (at least itemBytes each) fit into the
  // bytes left.
  bool count(std::int32_t& v, std::int64_t limit, std::int64_t itemBytes);

 private:
  // The next n bytes, or null (and failed) when fewer are left.
  const unsigned char* take(int n);

  QIODevice* device_ = nullptr;
  QByteArray buffer_;
  int pos_ = 0;
  bool failed_ = false;
};

}  // namespace quorvel
