/*
 * Decodes big-endian values from a byte buffer, which a device, if given, refills in chunks. The
 * scalar reads go through take, the one place that moves pos_, refills buffer_ or sets failed_;
 * the array reads and count build on the scalar ones.
 */
#include "platform/big_endian_reader.h"

#include <QIODevice>
#include <cstring>

namespace quorvel {
namespace {

constexpr int kChunkBytes = 1 << 16;

std::uint32_t word(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

}  // namespace

BigEndianReader::BigEndianReader(const QByteArray& bytes) : buffer_(bytes) {}

BigEndianReader::BigEndianReader(QIODevice& device) : device_(&device) {}

std::int64_t BigEndianReader::left() const {
  const std::int64_t buffered = buffer_.size() - pos_;
  if (device_ == nullptr) return buffered;
  if (device_->isSequential()) return INT64_MAX;
  // The device has already moved past the bytes held in buffer_, so both parts count.
  return buffered + device_->bytesAvailable();
}

bool BigEndianReader::atEnd() const {
  return buffer_.size() == pos_ && (device_ == nullptr || device_->atEnd());
}

const unsigned char* BigEndianReader::take(int n) {
  if (buffer_.size() - pos_ < n && device_ != nullptr) {
    QByteArray more = device_->read(n > kChunkBytes ? n : kChunkBytes);
    // Unread bytes go in front of the new chunk: with 3 left, an int32 takes those and 1 new one.
    // Pointers from earlier takes end here.
    buffer_ = buffer_.mid(pos_) + more;
    pos_ = 0;
  }
  if (buffer_.size() - pos_ < n) {
    pos_ = buffer_.size();
    failed_ = true;
    return nullptr;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.constData()) + pos_;
  pos_ += n;
  return p;
}

bool BigEndianReader::int8(std::int8_t& v) {
  const unsigned char* p = take(1);
  v = p ? static_cast<std::int8_t>(p[0]) : 0;
  return p != nullptr;
}

bool BigEndianReader::int32(std::int32_t& v) {
  const unsigned char* p = take(4);
  v = p ? static_cast<std::int32_t>(word(p)) : 0;
  return p != nullptr;
}

bool BigEndianReader::real(double& v) {
  const unsigned char* p = take(8);
  if (p == nullptr) {
    v = 0;
    return false;
  }
  const std::uint64_t bits = (std::uint64_t(word(p)) << 32) | word(p + 4);
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

bool BigEndianReader::int32s(std::int32_t* v, int n) {
  bool all = true;
  // The read stands left of && so that it also runs after a failure and sets every v[k].
  for (int k = 0; k < n; ++k) all = int32(v[k]) && all;
  return all;
}

bool BigEndianReader::reals(double* v, int n) {
  bool all = true;
  for (int k = 0; k < n; ++k) all = real(v[k]) && all;
  return all;
}

bool BigEndianReader::count(std::int32_t& v, std::int64_t limit, std::int64_t itemBytes) {
  // left() is asked after v itself is consumed: a count of 10 with itemBytes 8 needs 80 more
  // bytes.
  return int32(v) && v >= 0 && v <= limit && static_cast<std::int64_t>(v) * itemBytes <= left();
}

}  // namespace quorvel
