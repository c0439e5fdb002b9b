// The body's read-ahead: every byte once and in order whatever the reader's
// piece size, a failure only after the bytes before it, a reading thread that
// resumes once the reader has drained the buffer, and a close that frees a
// waiting reader while the source is still blocked.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fixtures/WaitFor.h"
#include "transfer/ReadAhead.h"

namespace {

// Bytes 0, 1, 2, ... (mod 251) in pieces of at most AChunk, then the end or a
// failure once ATotal bytes were given.
struct TSource {
  std::size_t Total = 0;
  std::size_t Chunk = 0;
  bool FailAtEnd = false;
  std::atomic<std::size_t> Given{0};
  std::atomic<int> Calls{0};

  TReadAhead::TPiece Read(char* ABuffer, std::size_t ASize) {
    ++Calls;
    TReadAhead::TPiece piece;
    const std::size_t given = Given;
    if (given == Total) {
      if (FailAtEnd) piece = {false, 12002, "The operation timed out", 0};
      return piece;
    }
    piece.Read = std::min({ASize, Chunk, Total - given});
    for (std::size_t i = 0; i < piece.Read; ++i) ABuffer[i] = static_cast<char>((given + i) % 251);
    Given += piece.Read;
    return piece;
  }
};

std::string Expected(std::size_t ASize) {
  std::string bytes(ASize, '\0');
  for (std::size_t i = 0; i < ASize; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace

TEST(ReadAhead, EveryByteOnceAndInOrderThenTheEndOrTheFailure) {
  struct TCase {
    std::size_t Total, Chunk, PieceSize, Capacity, ReaderSize;
    bool Fail;
  };
  for (const TCase& c : {TCase{1 << 20, 16384, 16384, 1 << 18, 16384, false},
                         TCase{100000, 7, 16, 64, 5, false},           // reader pieces smaller than the source's
                         TCase{100000, 1000, 1000, 1000, 4096, true},  // larger, and a failure at the end
                         TCase{0, 16, 16, 64, 16, true}}) {            // a failure before any byte
    SCOPED_TRACE(testing::Message() << "total " << c.Total << ", reader " << c.ReaderSize);
    auto source = std::make_shared<TSource>();
    source->Total = c.Total;
    source->Chunk = c.Chunk;
    source->FailAtEnd = c.Fail;
    TReadAhead body(c.PieceSize, c.Capacity);
    body.Start([source](char* ABuffer, std::size_t ASize) { return source->Read(ABuffer, ASize); });
    std::string got;
    std::string buffer(c.ReaderSize, '\0');
    std::optional<TReadAhead::TPiece> piece;
    while ((piece = body.Read(buffer.data(), buffer.size())) && piece->Ok && piece->Read > 0) {
      ASSERT_LE(piece->Read, c.ReaderSize);
      got.append(buffer.data(), piece->Read);
    }
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(got, Expected(c.Total));
    EXPECT_EQ(piece->Ok, !c.Fail);
    if (c.Fail) {
      EXPECT_EQ(piece->Error, 12002u);
      EXPECT_EQ(piece->Text, "The operation timed out");
    }
    // The end stays the end.
    piece = body.Read(buffer.data(), buffer.size());
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->Read, 0u);
  }
}

TEST(ReadAhead, ReadingResumesOnceTheReaderHasTakenHalfOfAFullBuffer) {
  auto source = std::make_shared<TSource>();
  source->Total = 1 << 20;
  source->Chunk = 16;
  TReadAhead body(16, 64);
  body.Start([source](char* ABuffer, std::size_t ASize) { return source->Read(ABuffer, ASize); });
  ASSERT_TRUE(fixtures::WaitFor([&] { return source->Given >= 64; }));
  char buffer[16];
  std::string got;
  for (int i = 0; i < 2; ++i) {
    const auto piece = body.Read(buffer, sizeof buffer);
    ASSERT_TRUE(piece && piece->Read == 16);
    got.append(buffer, 16);
  }
  // With half of the buffer taken, the reading thread is woken and refills it.
  ASSERT_TRUE(fixtures::WaitFor([&] { return source->Given >= 96; }));
  for (int i = 0; i < 6; ++i) {
    const auto piece = body.Read(buffer, sizeof buffer);
    ASSERT_TRUE(piece && piece->Read == 16);
    got.append(buffer, 16);
  }
  EXPECT_EQ(got, Expected(128));
  body.Close();
}

TEST(ReadAhead, CloseFreesAWaitingReaderWhileTheSourceStaysBlocked) {
  struct TGate {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Entered = false, Open = false;
  };
  auto gate = std::make_shared<TGate>();
  std::optional<TReadAhead::TPiece> piece{TReadAhead::TPiece{}};
  {
    TReadAhead body(16, 64);
    body.Start([gate](char*, std::size_t) {
      std::unique_lock<std::mutex> guard(gate->Lock);
      gate->Entered = true;
      gate->Changed.notify_all();
      gate->Changed.wait(guard, [&] { return gate->Open; });
      return TReadAhead::TPiece{false, 12017, "The operation was canceled", 0};
    });
    std::thread reader([&] {
      char buffer[16];
      piece = body.Read(buffer, sizeof buffer);
    });
    {
      std::unique_lock<std::mutex> guard(gate->Lock);
      ASSERT_TRUE(gate->Changed.wait_for(guard, std::chrono::seconds(30), [&] { return gate->Entered; }));
    }
    body.Close();
    reader.join();
    EXPECT_FALSE(piece.has_value());
    char buffer[16];
    EXPECT_FALSE(body.Read(buffer, sizeof buffer).has_value());
  }
  // The blocked read ends after its owner is gone and touches only what it shares.
  const std::lock_guard<std::mutex> guard(gate->Lock);
  gate->Open = true;
  gate->Changed.notify_all();
}
