// The window-message datagram reader. Input: datagrams, each a length byte and
// that many bytes (255: the rest of the input). Sent to a listening window in a
// row, exactly those of the message's size must be received, in order and with
// their fields as sent; any datagram of another size is dropped and must not
// disturb the ones behind it. A message posted from fields taken from the input
// must arrive with those fields.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/posix/WindowSocket.h"

namespace {

constexpr std::uint64_t kWindow = 1221;
constexpr std::size_t kMessageSize = 20;
// Below the system's default queue of ten datagrams per socket.
constexpr std::size_t kMaxDatagrams = 8;

// The listening window, in a runtime folder of its own that goes when the run ends.
struct TWindow {
  QTemporaryDir RuntimeDir{QDir::tempPath() + QStringLiteral("/tw_fuzz_window_XXXXXX")};
  std::unique_ptr<TWindowMessageReceiver> Receiver = [this] {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(RuntimeDir.path()));
    return std::make_unique<TWindowMessageReceiver>(kWindow);
  }();
};

TWindowMessageReceiver& Window() {
  static TWindow window;
  if (!window.Receiver->IsListening()) FuzzPropertyBroken("a listening window", __FILE__, __LINE__);
  return *window.Receiver;
}

bool SendRaw(const QByteArray& datagram) {
  const std::string path = WindowSocketPath(kWindow);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const ssize_t sent = ::sendto(fd, datagram.constData(), static_cast<std::size_t>(datagram.size()), MSG_DONTWAIT,
                                reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  return sent == datagram.size();
}

TWindowMessage Fields(const QByteArray& bytes) {
  TWindowMessage message;
  std::memcpy(&message.Msg, bytes.constData(), sizeof message.Msg);
  std::memcpy(&message.WParam, bytes.constData() + 4, sizeof message.WParam);
  std::memcpy(&message.LParam, bytes.constData() + 12, sizeof message.LParam);
  return message;
}

bool Same(const TWindowMessage& a, const TWindowMessage& b) {
  return a.Msg == b.Msg && a.WParam == b.WParam && a.LParam == b.LParam;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TWindowMessageReceiver& window = Window();
  std::vector<TWindowMessage> expected;
  std::size_t at = 0;
  for (std::size_t count = 0; at < size && count < kMaxDatagrams; ++count) {
    const std::size_t length = data[at] == 255 ? size - at - 1 : std::min<std::size_t>(data[at], size - at - 1);
    const QByteArray datagram = InputBytes(data + at + 1, length);
    at += 1 + length;
    if (SendRaw(datagram) && datagram.size() == kMessageSize) expected.push_back(Fields(datagram));
  }

  TWindowMessage received;
  for (const TWindowMessage& message : expected) {
    FUZZ_CHECK(window.Receive(received, 0));
    FUZZ_CHECK(Same(received, message));
  }
  FUZZ_CHECK(!window.Receive(received, 0));

  QByteArray fields = InputBytes(data, size).left(kMessageSize);
  fields.resize(kMessageSize, '\0');
  const TWindowMessage posted = Fields(fields);
  FUZZ_CHECK(PostWindowMessage(kWindow, posted.Msg, posted.WParam, posted.LParam));
  FUZZ_CHECK(window.Receive(received, 0));
  FUZZ_CHECK(Same(received, posted));
  return 0;
}
