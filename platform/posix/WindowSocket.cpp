/*
 * Carries window messages between processes over Unix datagram sockets. Sender and receiver derive
 * the same socket path from the window handle, so they need no other contact. The receiver's
 * constructor prepares the folder, clears a dead predecessor's socket file and binds; its
 * destructor closes the socket and removes the file. Posting packs three fields into one datagram,
 * which Receive unpacks.
 */
#include "platform/posix/WindowSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Packed size, 4 + 8 + 8 = 20 bytes, without struct padding; both ends must keep the same field
// order.
constexpr std::size_t kDatagramSize = sizeof(std::uint32_t) + sizeof(std::uint64_t) + sizeof(std::int64_t);

// The shared /tmp fallback is usable only when it is our own private folder:
// a folder someone else made there could hold a listener that is not the window.
bool IsPrivateFolder(const std::string& dir) {
  // lstat judges the name itself, so a symbolic link fails the directory test. Mask 077 rejects
  // any group or other permission: 0700 passes, 0750 does not.
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::string SocketFolder(bool create) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    struct stat st {};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
  }
  const std::string fallback = "/tmp/corvane-" + std::to_string(::getuid());
  // An existing folder makes mkdir fail harmlessly; the check below decides. Only the receiver
  // passes create, so posting leaves no folder behind.
  if (create) ::mkdir(fallback.c_str(), 0700);
  return IsPrivateFolder(fallback) ? fallback : std::string();
}

std::string SocketPathFor(std::uint64_t windowHandle, bool create) {
  const std::string folder = SocketFolder(create);
  if (folder.empty()) return {};
  return folder + "/corvane-window-" + std::to_string(windowHandle) + ".sock";
}

std::optional<sockaddr_un> Address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly shorter, so the zeroed array keeps a terminating null: with Linux's 108 bytes, a path
  // of 107 fits and 108 is refused.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return addr;
}

// A socket file left behind by a receiver that died: nobody answers on it.
bool IsStaleSocket(const sockaddr_un& addr) {
  struct stat st {};
  if (::lstat(addr.sun_path, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // Connecting sends no datagram, so a live receiver is undisturbed. errno is read before close
  // can change it.
  const bool refused =
      ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace

std::string WindowSocketPath(std::uint64_t AWindowHandle) { return SocketPathFor(AWindowHandle, false); }

bool PostWindowMessage(std::uint64_t AWindowHandle, std::uint32_t AMsg, std::uint64_t AWParam, std::int64_t ALParam) {
  const auto addr = Address(WindowSocketPath(AWindowHandle));
  if (!addr) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  char datagram[kDatagramSize];
  std::memcpy(datagram, &AMsg, sizeof AMsg);
  std::memcpy(datagram + sizeof AMsg, &AWParam, sizeof AWParam);
  std::memcpy(datagram + sizeof AMsg + sizeof AWParam, &ALParam, sizeof ALParam);
  const ssize_t sent = ::sendto(fd, datagram, sizeof datagram, MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
  ::close(fd);
  return sent == static_cast<ssize_t>(sizeof datagram);
}

TWindowMessageReceiver::TWindowMessageReceiver(std::uint64_t AWindowHandle) {
  const std::string path = SocketPathFor(AWindowHandle, true);
  const auto addr = Address(path);
  if (!addr) return;
  // bind fails on an existing path, so a stale file must go first; a live receiver's file stays
  // and makes the bind fail.
  if (IsStaleSocket(*addr)) ::unlink(addr->sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    ::close(fd);
    return;
  }
  ::chmod(addr->sun_path, 0600);
  // Set only after a successful bind, so the destructor never unlinks another receiver's socket.
  FFd = fd;
  FPath = path;
}

TWindowMessageReceiver::~TWindowMessageReceiver() {
  if (FFd < 0) return;
  ::close(FFd);
  ::unlink(FPath.c_str());
}

bool TWindowMessageReceiver::Receive(TWindowMessage& AMessage, int ATimeoutMs) {
  if (FFd < 0) return false;
  using Clock = std::chrono::steady_clock;
  // A fixed deadline keeps signals and dropped datagrams from extending the wait; a negative
  // timeout counts as zero and still polls once.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ATimeoutMs, 0));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd pfd{FFd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<long long>(left, 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // The spare byte exposes oversized datagrams: recv cuts a 30-byte one to 21, which fails the
    // size test, where a 20-byte buffer would make it look valid.
    char datagram[kDatagramSize + 1];
    const ssize_t n = ::recv(FFd, datagram, sizeof datagram, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return false;
    // Anything that is not exactly one message is dropped, as a window drops noise.
    if (n != static_cast<ssize_t>(kDatagramSize)) continue;
    std::memcpy(&AMessage.Msg, datagram, sizeof AMessage.Msg);
    std::memcpy(&AMessage.WParam, datagram + sizeof AMessage.Msg, sizeof AMessage.WParam);
    std::memcpy(&AMessage.LParam, datagram + sizeof AMessage.Msg + sizeof AMessage.WParam, sizeof AMessage.LParam);
    return true;
  }
}
