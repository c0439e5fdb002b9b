/*
 * Checks messages sent between a poster and a receiver that meet at a socket file named after the
 * window handle. PostWindowMessage has to report whether a live receiver took the message, and a
 * receiver has to tell a socket left by a dead window from one in use. The fixture redirects
 * XDG_RUNTIME_DIR before each test and restores it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixtures/TestFolder.h"
#include "platform/posix/WindowSocket.h"

namespace {

using fixtures::TTestFolder;

// Every test gets its own runtime folder, so sockets of other runs never meet ours.
class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Kept apart from the text, because an empty FSaved could mean either an empty variable or
    // none at all.
    FHadSaved = saved != nullptr;
    if (saved) FSaved = saved;
    ::setenv("XDG_RUNTIME_DIR", FFolder.Path().c_str(), 1);
  }
  void TearDown() override {
    if (FHadSaved)
      ::setenv("XDG_RUNTIME_DIR", FSaved.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  // As a member, it is created before SetUp and destroyed after TearDown, so the variable does not
  // outlive the folder it names.
  TTestFolder FFolder;
  bool FHadSaved = false;
  std::string FSaved;
};

TEST_F(WindowMessages, APostReachesTheListeningWindowWithBothParameters) {
  const std::uint64_t handle = 0x1234567890ULL;
  // The name carries the handle in decimal: 0x1234567890 is 78187493520.
  EXPECT_EQ(WindowSocketPath(handle), FFolder.Path() + "/corvane-window-78187493520.sock");
  TWindowMessageReceiver receiver(handle);
  ASSERT_TRUE(receiver.IsListening());

  ASSERT_TRUE(PostWindowMessage(handle, 1221, 0, 0));
  // Both posts come before the first Receive, so they must queue and arrive in order. All bits set
  // and -3 would expose a parameter that is narrowed or loses its sign.
  ASSERT_TRUE(PostWindowMessage(handle, 7, 0xFFFFFFFFFFFFFFFFULL, -3));
  TWindowMessage first, second;
  ASSERT_TRUE(receiver.Receive(first, 5000));
  ASSERT_TRUE(receiver.Receive(second, 5000));
  EXPECT_EQ(first.Msg, 1221u);
  EXPECT_EQ(first.WParam, 0u);
  EXPECT_EQ(first.LParam, 0);
  EXPECT_EQ(second.Msg, 7u);
  EXPECT_EQ(second.WParam, 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(second.LParam, -3);

  TWindowMessage none;
  // Waits for 20 instead of 5000, since this wait is expected to run out.
  EXPECT_FALSE(receiver.Receive(none, 20)) << "nothing more was posted";
}

TEST_F(WindowMessages, APostToAWindowNobodyListensOnIsLost) {
  EXPECT_FALSE(PostWindowMessage(42, 1221, 0, 0));
  {
    TWindowMessageReceiver receiver(42);
    ASSERT_TRUE(receiver.IsListening());
  }
  EXPECT_FALSE(std::filesystem::exists(WindowSocketPath(42))) << "the closed window left its socket";
  EXPECT_FALSE(PostWindowMessage(42, 1221, 0, 0));
}

TEST_F(WindowMessages, AStaleSocketOfADeadWindowIsReplaced) {
  const std::string path = WindowSocketPath(43);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  // bind creates the socket file, and closing the descriptor does not remove it.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);  // the socket file stays, with nobody behind it
  EXPECT_FALSE(PostWindowMessage(43, 1221, 0, 0));

  TWindowMessageReceiver receiver(43);
  ASSERT_TRUE(receiver.IsListening());
  ASSERT_TRUE(PostWindowMessage(43, 1221, 0, 0));
  TWindowMessage m;
  EXPECT_TRUE(receiver.Receive(m, 5000));
  EXPECT_EQ(m.Msg, 1221u);
}

TEST_F(WindowMessages, ALiveWindowIsNotTakenOver) {
  TWindowMessageReceiver first(44);
  ASSERT_TRUE(first.IsListening());
  TWindowMessageReceiver second(44);
  EXPECT_FALSE(second.IsListening());
  // Posted after the second receiver was turned away, to show that the attempt left the first
  // one's socket working.
  ASSERT_TRUE(PostWindowMessage(44, 1, 0, 0));
  TWindowMessage m;
  EXPECT_TRUE(first.Receive(m, 5000));
}

}  // namespace
