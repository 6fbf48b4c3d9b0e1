// The big-endian record reader: values laid out by hand, reads past the end,
// the bytes left of a sized and of a sequential device, and records that
// straddle the chunks a device is streamed in.
#include "platform/big_endian_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>
#include <limits>

namespace {

// A device that cannot say how long it is, as a pipe.
class PipeDevice : public QIODevice {
 public:
  explicit PipeDevice(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>(max, bytes_.size() - at_);
    std::memcpy(data, bytes_.constData() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 at_ = 0;
};

QByteArray hand(std::initializer_list<int> bytes) {
  QByteArray out;
  for (int b : bytes) out.append(static_cast<char>(b));
  return out;
}

TEST(BigEndianReader, ReadsValuesMostSignificantByteFirst) {
  // int8 -2, int32 0x01020304, int32 -1, double 1.5 (0x3FF8000000000000).
  quorvel::BigEndianReader r(
      hand({0xFE, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.left(), 17);
  std::int8_t small = 0;
  std::int32_t ints[2] = {};
  double real = 0;
  EXPECT_TRUE(r.int8(small));
  EXPECT_TRUE(r.int32s(ints, 2));
  EXPECT_TRUE(r.real(real));
  EXPECT_EQ(small, -2);
  EXPECT_EQ(ints[0], 0x01020304);
  EXPECT_EQ(ints[1], -1);
  EXPECT_EQ(real, 1.5);
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.ok());
}

TEST(BigEndianReader, AReadPastTheEndFailsWithZeroAndStaysFailed) {
  quorvel::BigEndianReader r(hand({0, 0, 0, 7, 0, 0}));
  std::int32_t v = -5;
  EXPECT_TRUE(r.int32(v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(r.int32(v));  // two bytes left
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.atEnd());
  std::int8_t b = 3;
  EXPECT_FALSE(r.int8(b));
  EXPECT_EQ(b, 0);
}

TEST(BigEndianReader, ACountMustFitItsLimitAndTheBytesLeft) {
  struct Case {
    QByteArray bytes;
    std::int64_t limit, itemBytes;
    bool accepted;
  } cases[] = {
      {hand({0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}), 5, 4, true},
      {hand({0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8}), 5, 4, false},  // 12 bytes for 8
      {hand({0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}), 1, 4, false},  // above the limit
      {hand({0xFF, 0xFF, 0xFF, 0xFF}), 5, 0, false},              // negative
  };
  for (const Case& c : cases) {
    quorvel::BigEndianReader r(c.bytes);
    std::int32_t n = 0;
    EXPECT_EQ(r.count(n, c.limit, c.itemBytes), c.accepted) << c.bytes.toHex().constData();
  }
}

// Doubles 0, 1, 2, ... streamed from a device in several chunks: a value that
// straddles two chunks reads whole, and the bytes left count down.
QByteArray countingDoubles(int n) {
  QByteArray bytes;
  for (int k = 0; k < n; ++k) {
    double d = k;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    for (int shift = 56; shift >= 0; shift -= 8) bytes.append(static_cast<char>(bits >> shift));
  }
  // One int32 up front so that every double sits 4 bytes off the chunk grid.
  return hand({0, 0, 0, 9}) + bytes;
}

TEST(BigEndianReader, StreamsADeviceAcrossItsChunks) {
  const int n = 30000;  // 240004 bytes: several chunks
  QBuffer buffer;
  buffer.setData(countingDoubles(n));
  buffer.open(QIODevice::ReadOnly);
  quorvel::BigEndianReader r(buffer);
  EXPECT_EQ(r.left(), 4 + 8 * n);
  std::int32_t head = 0;
  ASSERT_TRUE(r.int32(head));
  EXPECT_EQ(head, 9);
  for (int k = 0; k < n; ++k) {
    double d = -1;
    ASSERT_TRUE(r.real(d)) << k;
    ASSERT_EQ(d, k);
    ASSERT_EQ(r.left(), 8 * (n - 1 - k)) << k;
  }
  EXPECT_TRUE(r.atEnd());
}

TEST(BigEndianReader, ASequentialDeviceHasNoKnownLengthButEnds) {
  PipeDevice pipe(countingDoubles(20000));
  quorvel::BigEndianReader r(pipe);
  EXPECT_EQ(r.left(), std::numeric_limits<std::int64_t>::max());
  std::int32_t head = 0;
  ASSERT_TRUE(r.int32(head));
  double d = 0;
  for (int k = 0; k < 20000; ++k) ASSERT_TRUE(r.real(d) && d == k) << k;
  EXPECT_TRUE(r.atEnd());
  EXPECT_FALSE(r.real(d));
  EXPECT_FALSE(r.ok());
}

}  // namespace
