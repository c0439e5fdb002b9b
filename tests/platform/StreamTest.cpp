/*
 * Exercises the in-memory stream as if it were a file. Reads, writes and seeks share one position,
 * so the steps of a case depend on their order: each starts where the last one left off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace {

std::string ReadUpTo(TStream& AStream, std::size_t ACount) {
  std::string bytes(ACount, '\0');
  // Cuts the buffer to the count Read reports, so a short read shows as shorter text and not as
  // trailing zeros.
  bytes.resize(AStream.Read(bytes.data(), ACount));
  return bytes;
}

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile) {
  TMemoryStream stream;
  stream.Write(std::string("hello world"));
  EXPECT_EQ(stream.Size(), 11);
  EXPECT_EQ(stream.Position(), 11);
  EXPECT_EQ(ReadUpTo(stream, 4), "") << "nothing past the end";

  EXPECT_EQ(stream.Seek(6, TSeekOrigin::soBeginning), 6);
  EXPECT_EQ(ReadUpTo(stream, 100), "world") << "fewer bytes only at the end";
  // 11 - 5 = 6, the start of "world". The six bytes of "there!" replace those five and add one,
  // giving size 12.
  EXPECT_EQ(stream.Seek(-5, TSeekOrigin::soEnd), 6);
  stream.Write(std::string("there!"));
  EXPECT_EQ(stream.Bytes(), "hello there!") << "overwrites, then grows";
  EXPECT_EQ(stream.Seek(-7, TSeekOrigin::soCurrent), 5);
  EXPECT_EQ(ReadUpTo(stream, 1), " ");

  // A write past the end leaves zeros in the gap.
  stream.Seek(2, TSeekOrigin::soEnd);
  // The position is 12 + 2 = 14, so this byte makes the size 15.
  stream.Write("x", 1);
  EXPECT_EQ(stream.Bytes(), std::string("hello there!\0\0x", 15));

  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, APositionBeforeTheStartIsRefused) {
  TMemoryStream stream(std::string("abc"));
  EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  EXPECT_THROW(stream.Seek(-4, TSeekOrigin::soEnd), EStreamError);
  EXPECT_THROW(stream.Seek(INT64_MIN, TSeekOrigin::soCurrent), EStreamError);
  EXPECT_EQ(stream.Position(), 0) << "a refused seek moves nothing";
  EXPECT_EQ(ReadUpTo(stream, 3), "abc");
}

}  // namespace
