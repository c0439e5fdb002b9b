// The Linux edition's window messages: a window is a Unix datagram socket
// named after its handle in the user's runtime directory, and a posted message
// is one datagram (message id and both parameters) sent to it without
// blocking (PostWindowMessage of platform/WindowMessage.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowMessage.h"

struct TWindowMessage {
  std::uint32_t Msg = 0;
  std::uint64_t WParam = 0;
  std::int64_t LParam = 0;
};

// The socket path that stands for a window handle; empty when there is no
// private folder to keep it in.
std::string WindowSocketPath(std::uint64_t AWindowHandle);

// The receiving side (the sample application and tests): binds the window's
// socket; Receive waits up to ATimeoutMs for one message.
class TWindowMessageReceiver {
 public:
  explicit TWindowMessageReceiver(std::uint64_t AWindowHandle);
  ~TWindowMessageReceiver();
  TWindowMessageReceiver(const TWindowMessageReceiver&) = delete;
  TWindowMessageReceiver& operator=(const TWindowMessageReceiver&) = delete;
  bool IsListening() const { return FFd >= 0; }
  int Descriptor() const { return FFd; }
  bool Receive(TWindowMessage& AMessage, int ATimeoutMs);

 private:
  int FFd = -1;
  std::string FPath;
};
