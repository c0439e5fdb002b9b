/*
 * Checks the helpers beneath a request without any network: splitting a URL, building the request
 * target, raising and recording errors, turning body bytes into text and installing the transport.
 * Two pieces of state outlast a call. The last error code is kept per thread, and the tests that
 * record one set it back to 0; the installed transport is shared by the program, and the last test
 * puts the former one back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Text.h"
#include "transfer/IHttpTransport.h"
#include "transfer/uRequestTarget.h"
#include "transfer/uWinInetUtils.h"

namespace {

// The port is expected as text, because ParseUrl only splits; whether it is a number is settled
// later, in MakeRequestTarget.
struct ParseCase {
  const char* Url;
  const char* User;
  const char* Password;
  const char* Host;
  const char* Port;
  const char* Path;
};

TEST(ParseUrl, SplitsAtTheFirstSeparatorOfEachKind) {
  const ParseCase cases[] = {
      {"http://user:pa:ss@host:8080/dir/file?q=1", "user", "pa:ss", "host", "8080", "/dir/file?q=1"},
      {"http://host?x=1", "", "", "host?x=1", "", ""},  // the query stays in the host
      {"https://host", "", "", "host", "", ""},
      {"https://host:443", "", "", "host", "443", ""},
      {"host:81/a", "", "", "host", "81", "/a"},
      {"http://h/a@b:c", "", "", "h", "", "/a@b:c"},  // '@' and ':' of the path are not the authority's
      {"http://u@h/x", "u", "", "h", "", "/x"},
      {"http://a:b@c:d:e/f", "a", "b", "c", "d:e", "/f"},
      {"http://x/y://z", "", "", "x", "", "/y://z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    // The stale values show that parts missing from the URL are emptied and not left as they were.
    std::string user = "stale", password = "stale", host, port, path = "stale";
    ParseUrl(c.Url, user, password, host, port, path);
    EXPECT_EQ(user, c.User);
    EXPECT_EQ(password, c.Password);
    EXPECT_EQ(host, c.Host);
    EXPECT_EQ(port, c.Port);
    EXPECT_EQ(path, c.Path);
  }
}

// A colon in front gives an empty left side, and the right side keeps any further colons.
TEST(ParseUrl, SplitAtColonWithoutColonLeavesRightEmpty) {
  std::string left, right = "stale";
  SplitAtColon("abc", left, right);
  EXPECT_EQ(left, "abc");
  EXPECT_TRUE(right.empty());
  SplitAtColon(":x:y", left, right);
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(right, "x:y");
}

struct TargetCase {
  const char* Url;
  bool Secure;
  int Port;
  const char* Path;
};

// Without a usable port a secure target gets 443 and a plain one 0. Text after the digits spoils
// the whole number: "8x" on https gives 443, not 8, and a value too large for an int counts as
// none as well. An empty path, which ParseUrl leaves empty, becomes "/" here.
TEST(RequestTarget, SecureByTrimmedPrefixAnd443WhenPortIsNoNumber) {
  const TargetCase cases[] = {
      {"https://h/", true, 443, "/"},
      {"https://h:8443/x", true, 8443, "/x"},
      {"https://h:abc/", true, 443, "/"},
      {"https://h:0/", true, 443, "/"},
      {"  HTTPS://h", true, 443, "/"},
      {"http://h", false, 0, "/"},
      {"http://h:8080", false, 8080, "/"},
      {"http://h:abc/", false, 0, "/"},
      {"httpsx://h/", true, 443, "/"},
      // A port is a whole int with at most one sign; anything else counts as none.
      {"http://h:+81/", false, 81, "/"},
      {"http://h:-81/", false, -81, "/"},
      {"http://h:+-81/", false, 0, "/"},
      {"http://h:81x/", false, 0, "/"},
      {"https://h:8x/", true, 443, "/"},
      {"http://h:99999999999/", false, 0, "/"},
      {"http://h:/", false, 0, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    const TRequestTarget target = MakeRequestTarget(c.Url);
    EXPECT_EQ(target.Secure, c.Secure);
    EXPECT_EQ(target.Port, c.Port);
    EXPECT_EQ(target.Path, c.Path);
  }
}

TEST(WinInetError, RaiseRecordsThePerThreadCodeAndTrimmedText) {
  SetLastWinInetErrorCode(0);
  // 0 stands for no error, so nothing is raised.
  EXPECT_NO_THROW(RaiseLastWinInetError(0));
  try {
    RaiseLastWinInetError(WinInetError::CannotConnect);
    FAIL() << "nothing raised";
  } catch (const EWinInetException& e) {
    EXPECT_EQ(e.ErrorCode(), WinInetError::CannotConnect);
    EXPECT_FALSE(e.Message().empty());
    EXPECT_FALSE(e.Message().ends_with('.'));
    EXPECT_EQ(e.ClassName(), "EWinInetException");
  }
  EXPECT_EQ(LastWinInetErrorCode(), WinInetError::CannotConnect);

  // Another thread's failure leaves this thread's classification alone.
  std::int32_t seenThere = -1;
  // The new thread reads 0 although this one has just recorded CannotConnect. It must catch its
  // own exception, since one that leaves a thread function ends the program.
  std::thread other([&] {
    seenThere = LastWinInetErrorCode();
    try {
      RaiseLastWinInetError(WinInetError::Timeout);
    } catch (const EWinInetException&) {
    }
  });
  // Joining first makes it safe to read seenThere, which the other thread writes.
  other.join();
  EXPECT_EQ(seenThere, 0);
  EXPECT_EQ(LastWinInetErrorCode(), WinInetError::CannotConnect);

  std::string text;
  SetLastWinInetErrorCode(99999);
  // A number without a known text still gets one that names it, so a message is never blank.
  EXPECT_EQ(GetWinInetErrorText(text), 99999);
  EXPECT_EQ(text, "Transfer error 99999");
  SetLastWinInetErrorCode(0);
}

TEST(TextBytes, BodyTextIsAlwaysWellFormedUtf8AndAsciiPassesUnchanged) {
  EXPECT_EQ(AnsiBytesToString(""), "");
  EXPECT_EQ(AnsiBytesToString("plain text, 100%"), "plain text, 100%");
  std::string everyByte;
  // Starts at 1 to leave out the zero byte; the first 127 bytes are then the ASCII range compared
  // at the end.
  for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string text = AnsiBytesToString(everyByte);
  std::string reencoded;
  // NextUtf8Char moves pos forward itself, which is why the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) AppendUtf8(reencoded, NextUtf8Char(text, pos));
  EXPECT_EQ(reencoded, text) << "a malformed sequence would not survive decoding";
  EXPECT_EQ(text.substr(0, 127), everyByte.substr(0, 127));
}

// Unlike RaiseLastWinInetError, which looks the text up from the code, RaiseWinInetError takes the
// text from its caller; both record the code for the thread.
TEST(WinInetError, TransportFailureKeepsItsOwnTextAndRecordsItsCode) {
  SetLastWinInetErrorCode(0);
  try {
    RaiseWinInetError(WinInetError::SecureFailure, "certificate expired");
    FAIL() << "nothing raised";
  } catch (const EWinInetException& e) {
    EXPECT_EQ(e.ErrorCode(), WinInetError::SecureFailure);
    EXPECT_EQ(e.Message(), "certificate expired");
  }
  EXPECT_EQ(LastWinInetErrorCode(), WinInetError::SecureFailure);
  SetLastWinInetErrorCode(0);
}

// Only its address matters to the test; no run is ever started on it.
class TNoTransport : public IHttpTransport {
 public:
  std::unique_ptr<IHttpRun> NewRun() override { return nullptr; }
  std::string ErrorText(std::int32_t) override { return {}; }
};

// SetHttpTransport returns the transport it replaces. That is how the former one is kept and put
// back, which must happen before the local transport goes out of scope and leaves a dangling
// pointer.
TEST(HttpTransport, RequestsWithoutAnInstalledTransportFailAsAProgramFault) {
  IHttpTransport* const before = SetHttpTransport(nullptr);
  EXPECT_THROW(HttpTransport(), EInvalidOperation);
  TNoTransport installed;
  EXPECT_EQ(SetHttpTransport(&installed), nullptr);
  EXPECT_EQ(&HttpTransport(), &installed);
  EXPECT_EQ(SetHttpTransport(before), &installed);
}

}  // namespace
