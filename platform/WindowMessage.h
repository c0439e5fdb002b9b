// Posting a window message to another program's window: a datagram (message id
// and both parameters) sent without blocking to the Unix socket named after the
// window handle in the user's runtime directory. Lost silently when nobody
// listens, exactly like a post to a dead window.
#pragma once

#include <QString>
#include <cstdint>

struct TWindowMessage {
  std::uint32_t Msg = 0;
  std::uint64_t WParam = 0;
  std::int64_t LParam = 0;
};

// The socket path that stands for a window handle.
QString WindowSocketPath(std::uint64_t windowHandle);

// Sends the message; false when it could not be delivered (nobody listens).
bool PostWindowMessage(std::uint64_t windowHandle, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam);

// The receiving side (the sample application and tests): binds the window's
// socket; Receive waits up to timeoutMs for one message.
class TWindowMessageReceiver {
 public:
  explicit TWindowMessageReceiver(std::uint64_t windowHandle);
  ~TWindowMessageReceiver();
  TWindowMessageReceiver(const TWindowMessageReceiver&) = delete;
  TWindowMessageReceiver& operator=(const TWindowMessageReceiver&) = delete;
  bool IsListening() const { return FFd >= 0; }
  int Descriptor() const { return FFd; }
  bool Receive(TWindowMessage& message, int timeoutMs);

 private:
  int FFd = -1;
  QString FPath;
};
