#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "TestFolder.h"
#include "platform/WindowMessage.h"

namespace {

// Every test gets its own runtime folder, so sockets of other runs never meet ours.
class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FFolder.Path()));
  }
  void TearDown() override {
    if (FSaved.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", FSaved);
  }
  TTestFolder FFolder;
  QByteArray FSaved;
};

TEST_F(WindowMessages, APostReachesTheListeningWindowWithBothParameters) {
  const std::uint64_t handle = 0x1234567890ULL;
  EXPECT_EQ(WindowSocketPath(handle), FFolder.Path() + "/corvane-window-78187493520.sock");
  TWindowMessageReceiver receiver(handle);
  ASSERT_TRUE(receiver.IsListening());

  ASSERT_TRUE(PostWindowMessage(handle, 1221, 0, 0));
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
  EXPECT_FALSE(receiver.Receive(none, 20)) << "nothing more was posted";
}

TEST_F(WindowMessages, APostToAWindowNobodyListensOnIsLost) {
  EXPECT_FALSE(PostWindowMessage(42, 1221, 0, 0));
  {
    TWindowMessageReceiver receiver(42);
    ASSERT_TRUE(receiver.IsListening());
  }
  EXPECT_FALSE(QFileInfo::exists(WindowSocketPath(42))) << "the closed window left its socket";
  EXPECT_FALSE(PostWindowMessage(42, 1221, 0, 0));
}

TEST_F(WindowMessages, AStaleSocketOfADeadWindowIsReplaced) {
  const QByteArray path = QFile::encodeName(WindowSocketPath(43));
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), path.size());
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
  ASSERT_TRUE(PostWindowMessage(44, 1, 0, 0));
  TWindowMessage m;
  EXPECT_TRUE(first.Receive(m, 5000));
}

}  // namespace
