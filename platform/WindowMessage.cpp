/*
 * Carries window messages over Unix datagram sockets, one socket file per window handle. Sender
 * and receiver each derive the same path from the handle, but only the receiver creates the
 * fallback folder and the socket. A post packs its three values into one fixed-size datagram and
 * does not wait; Receive waits up to a time limit and unpacks them in the same order.
 */
#include "platform/WindowMessage.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// 4 + 8 + 8 = 20 bytes, packed without a struct's padding and in the host's byte order, since both
// ends run on one machine.
constexpr std::size_t kDatagramSize = sizeof(std::uint32_t) + sizeof(std::uint64_t) + sizeof(std::int64_t);

// The shared /tmp fallback is usable only when it is our own private folder:
// a folder someone else made there could hold a listener that is not the window.
bool IsPrivateFolder(const QByteArray& dir) {
  // lstat does not follow a link, so a link standing in the folder's place is refused.
  struct stat st {};
  return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

QString SocketFolder(bool create) {
  // Both programs must see the same value here, or they look for the socket in different folders.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    struct stat st {};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return QFile::decodeName(runtime);
  }
  const QByteArray fallback = "/tmp/corvane-" + QByteArray::number(::getuid());
  // The result can be ignored: whether the folder is new, already there or could not be made, the
  // check below decides.
  if (create) ::mkdir(fallback.constData(), 0700);
  return IsPrivateFolder(fallback) ? QFile::decodeName(fallback) : QString();
}

QString SocketPathFor(std::uint64_t windowHandle, bool create) {
  const QString folder = SocketFolder(create);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/corvane-window-") + QString::number(windowHandle) + QStringLiteral(".sock");
}

std::optional<sockaddr_un> Address(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for its closing zero, which the zeroed structure supplies; a longer
  // one is refused rather than cut to another name.
  if (native.isEmpty() || static_cast<std::size_t>(native.size()) >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, native.constData(), native.size());
  return addr;
}

// A socket file left behind by a receiver that died: nobody answers on it.
bool IsStaleSocket(const sockaddr_un& addr) {
  struct stat st {};
  if (::lstat(addr.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Only a refused connection proves that nobody is bound to the file. Any other error, such as
  // missing permission, leaves it in place.
  const bool refused =
      ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace

QString WindowSocketPath(std::uint64_t windowHandle) { return SocketPathFor(windowHandle, false); }

bool PostWindowMessage(std::uint64_t windowHandle, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam) {
  const auto addr = Address(WindowSocketPath(windowHandle));
  if (!addr) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  char datagram[kDatagramSize];
  std::memcpy(datagram, &msg, sizeof msg);
  std::memcpy(datagram + sizeof msg, &wParam, sizeof wParam);
  std::memcpy(datagram + sizeof msg + sizeof wParam, &lParam, sizeof lParam);
  // With MSG_DONTWAIT a full queue at the receiver makes the post fail instead of blocking the
  // caller.
  const ssize_t sent = ::sendto(fd, datagram, sizeof datagram, MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
  ::close(fd);
  return sent == static_cast<ssize_t>(sizeof datagram);
}

// On an early return FFd keeps its initial value, which has to be negative for Receive and the
// destructor to see that there is no socket.
TWindowMessageReceiver::TWindowMessageReceiver(std::uint64_t windowHandle) {
  const QString path = SocketPathFor(windowHandle, true);
  const auto addr = Address(path);
  if (!addr) return;
  // bind fails on an existing file, so a dead receiver's leftover has to go first. A live
  // receiver's file stays, and bind then fails.
  if (IsStaleSocket(*addr)) ::unlink(addr->sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    ::close(fd);
    return;
  }
  ::chmod(addr->sun_path, 0600);
  FFd = fd;
  FPath = path;
}

TWindowMessageReceiver::~TWindowMessageReceiver() {
  if (FFd < 0) return;
  ::close(FFd);
  ::unlink(QFile::encodeName(FPath).constData());
}

bool TWindowMessageReceiver::Receive(TWindowMessage& message, int timeoutMs) {
  if (FFd < 0) return false;
  using Clock = std::chrono::steady_clock;
  // Fixed once, so interrupted waits and dropped datagrams do not prolong the total time. A
  // negative timeout counts as 0: one look without waiting.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd pfd{FFd, POLLIN, 0};
    // Clamped because poll takes a negative timeout as waiting forever.
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<long long>(left, 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // One spare byte exposes an overlong datagram: it arrives as 21 bytes instead of being cut to
    // 20 and passing for a message.
    char datagram[kDatagramSize + 1];
    const ssize_t n = ::recv(FFd, datagram, sizeof datagram, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return false;
    // Anything that is not exactly one message is dropped, as a window drops noise.
    if (n != static_cast<ssize_t>(kDatagramSize)) continue;
    std::memcpy(&message.Msg, datagram, sizeof message.Msg);
    std::memcpy(&message.WParam, datagram + sizeof message.Msg, sizeof message.WParam);
    std::memcpy(&message.LParam, datagram + sizeof message.Msg + sizeof message.WParam, sizeof message.LParam);
    return true;
  }
}
