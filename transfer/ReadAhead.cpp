/*
 * Passes bytes from a blocking read function to a reader through one string guarded by one lock.
 * Pump, on a detached thread, appends pieces while Read drains them; a single condition variable
 * serves both directions. Pump shares ownership of the state, so it can outlive the TReadAhead
 * object, and it leaves once it sees Closed.
 */
#include "transfer/ReadAhead.h"

#include <algorithm>
#include <thread>
#include <vector>

struct TReadAhead::TState {
  std::size_t PieceSize;
  std::size_t Capacity;
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Data;  // bytes from At on wait for the reader
  std::size_t At = 0;
  bool Ended = false, Closed = false;
  std::optional<TPiece> Failure;
  // Who waits, so that the other side wakes it only then.
  bool ReaderWaits = false, PumpWaits = false;

  std::size_t Waiting() const { return Data.size() - At; }
};

TReadAhead::TReadAhead(std::size_t APieceSize, std::size_t ACapacity) : FState(std::make_shared<TState>()) {
  FState->PieceSize = std::max<std::size_t>(APieceSize, 1);
  // Capacity is at least one piece; at 0 the pump's wait for space could end only by Close.
  FState->Capacity = std::max(ACapacity, FState->PieceSize);
}

TReadAhead::~TReadAhead() { Close(); }

void TReadAhead::Start(TReadFunction ARead) {
  if (FStarted) return;
  FStarted = true;
  std::thread(&TReadAhead::Pump, FState, std::move(ARead)).detach();
}

void TReadAhead::Pump(std::shared_ptr<TState> AState, TReadFunction ARead) {
  std::vector<char> piece(AState->PieceSize);
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(AState->Lock);
      AState->PumpWaits = true;
      AState->Changed.wait(guard, [&] { return AState->Closed || AState->Waiting() < AState->Capacity; });
      AState->PumpWaits = false;
      if (AState->Closed) return;
    }
    // Read without the lock, so a blocked call holds up neither Read nor Close. Space was checked
    // beforehand, so the buffer can overshoot: with Capacity 64 and pieces of 16, 63 waiting bytes
    // still admit a read and 79 may then wait.
    TPiece outcome = ARead(piece.data(), piece.size());
    const std::lock_guard<std::mutex> guard(AState->Lock);
    if (AState->Closed) return;
    if (!outcome.Ok) {
      AState->Failure = std::move(outcome);
    } else if (outcome.Read == 0) {
      AState->Ended = true;
    } else {
      // The bytes already taken go once they are half the buffer, so the
      // buffer neither grows nor moves its contents on every piece.
      if (AState->At >= AState->Capacity / 2) {
        AState->Data.erase(0, AState->At);
        AState->At = 0;
      }
      AState->Data.append(piece.data(), std::min(outcome.Read, piece.size()));
    }
    if (AState->ReaderWaits) AState->Changed.notify_all();
    if (AState->Failure || AState->Ended) return;
  }
}

std::optional<TReadAhead::TPiece> TReadAhead::Read(char* ABuffer, std::size_t ASize) {
  std::unique_lock<std::mutex> guard(FState->Lock);
  FState->ReaderWaits = true;
  FState->Changed.wait(
      guard, [&] { return FState->Closed || FState->Waiting() > 0 || FState->Ended || FState->Failure.has_value(); });
  FState->ReaderWaits = false;
  if (FState->Closed) return std::nullopt;
  TPiece piece;
  // Waiting bytes come before the failure or the end, so nothing received earlier is lost.
  if (FState->Waiting() > 0) {
    piece.Read = std::min(ASize, FState->Waiting());
    std::copy_n(FState->Data.data() + FState->At, piece.Read, ABuffer);
    FState->At += piece.Read;
    if (FState->At == FState->Data.size()) {
      FState->Data.clear();
      FState->At = 0;
    }
    // With Capacity 64 a sleeping pump is woken at 32 bytes or fewer, not at 63, so it refills
    // several pieces per wake-up.
    if (FState->PumpWaits && FState->Waiting() <= FState->Capacity / 2) FState->Changed.notify_all();
  } else if (FState->Failure) {
    // Copied, not moved, so a later Read gets the same failure again.
    piece = *FState->Failure;
  }
  return piece;
}

void TReadAhead::Close() {
  const std::lock_guard<std::mutex> guard(FState->Lock);
  FState->Closed = true;
  FState->Changed.notify_all();
}
