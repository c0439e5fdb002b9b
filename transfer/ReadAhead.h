// A response body read ahead on a thread of its own into a bounded buffer,
// for a reader whose reads must be abandonable. Handing each piece to another
// thread and waiting for it costs two thread switches per piece, and on a busy
// machine a switch can wait a whole time slice: a download through one
// hand-off per 16 KiB ran at a tenth of a plain read loop under Wine. Here the
// reader waits only when nothing has arrived and the reading thread only when
// the buffer is full, so most pieces pass without a switch.
//
// The reading thread is never joined: after Close, a read blocked in the
// system ends on its own time and touches only the shared state.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TReadAhead {
 public:
  // One read's outcome: Read bytes, 0 at the end, or a failure with the
  // system's error number and its text (made on the thread that failed).
  struct TPiece {
    bool Ok = true;
    std::uint32_t Error = 0;
    std::string Text;
    std::size_t Read = 0;
  };
  // Reads up to ASize bytes into ABuffer; may block. Runs on the reading thread.
  using TReadFunction = std::function<TPiece(char* ABuffer, std::size_t ASize)>;

  // Pieces of up to APieceSize bytes are read while fewer than
  // ACapacity bytes wait for the reader.
  TReadAhead(std::size_t APieceSize, std::size_t ACapacity);
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  bool Started() const { return FStarted; }
  // Starts the reading thread; once. The reader's thread only.
  void Start(TReadFunction ARead);
  // Up to ASize bytes of what has arrived, waiting while nothing has: Read 0
  // at the end of the body, or the failure that ended it once the bytes
  // before it are taken. Nothing once closed. The reader's thread only.
  std::optional<TPiece> Read(char* ABuffer, std::size_t ASize);
  // Ends a waiting or later Read at once. Any thread, any number of times.
  void Close();

 private:
  struct TState;
  static void Pump(std::shared_ptr<TState> AState, TReadFunction ARead);

  std::shared_ptr<TState> FState;
  bool FStarted = false;
};
