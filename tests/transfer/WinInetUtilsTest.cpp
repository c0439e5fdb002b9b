#include <gtest/gtest.h>

#include <thread>

#include "transfer/uRequestTarget.h"
#include "transfer/uWinInetUtils.h"

namespace {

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
    QString user = "stale", password = "stale", host, port, path = "stale";
    ParseUrl(QString::fromLatin1(c.Url), user, password, host, port, path);
    EXPECT_EQ(user, c.User);
    EXPECT_EQ(password, c.Password);
    EXPECT_EQ(host, c.Host);
    EXPECT_EQ(port, c.Port);
    EXPECT_EQ(path, c.Path);
  }
}

TEST(ParseUrl, SplitAtColonWithoutColonLeavesRightEmpty) {
  QString left, right = "stale";
  SplitAtColon("abc", left, right);
  EXPECT_EQ(left, "abc");
  EXPECT_TRUE(right.isEmpty());
  SplitAtColon(":x:y", left, right);
  EXPECT_TRUE(left.isEmpty());
  EXPECT_EQ(right, "x:y");
}

struct TargetCase {
  const char* Url;
  bool Secure;
  int Port;
  const char* Path;
};

TEST(RequestTarget, SecureByTrimmedPrefixAnd443WhenPortIsNoNumber) {
  const TargetCase cases[] = {
      {"https://h/", true, 443, "/"},      {"https://h:8443/x", true, 8443, "/x"}, {"https://h:abc/", true, 443, "/"},
      {"https://h:0/", true, 443, "/"},    {"  HTTPS://h", true, 443, "/"},        {"http://h", false, 0, "/"},
      {"http://h:8080", false, 8080, "/"}, {"http://h:abc/", false, 0, "/"},       {"httpsx://h/", true, 443, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    const TRequestTarget target = MakeRequestTarget(QString::fromLatin1(c.Url));
    EXPECT_EQ(target.Secure, c.Secure);
    EXPECT_EQ(target.Port, c.Port);
    EXPECT_EQ(target.Path, c.Path);
  }
}

TEST(RequestTarget, UrlKeepsQueryAsWrittenAndRejectsHostsThatAreNoNames) {
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http://127.0.0.1:81/a b/c?x=1?y=%41")).Url,
            QByteArray("http://127.0.0.1:81/a%20b/c?x=1?y=%41"));
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("https://example.test")).Url, QByteArray("https://example.test:443/"));
  // Without a '/', the query is part of the host and the request cannot go out.
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http://example.test?x=1")).ErrorCode, WinInetError::NameNotResolved);
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http:///path")).ErrorCode, WinInetError::InvalidUrl);
  // The library reads the name as a C string: a NUL must not leave the name in front of it.
  const QString nul(1, QChar(0));
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http://other.test" + nul + ".example.test/x")).ErrorCode,
            WinInetError::InvalidUrl);
}

TEST(WinInetError, RaiseRecordsThePerThreadCodeAndTrimmedText) {
  SetLastWinInetErrorCode(0);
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
  std::thread other([&] {
    seenThere = LastWinInetErrorCode();
    try {
      RaiseLastWinInetError(WinInetError::Timeout);
    } catch (const EWinInetException&) {
    }
  });
  other.join();
  EXPECT_EQ(seenThere, 0);
  EXPECT_EQ(LastWinInetErrorCode(), WinInetError::CannotConnect);

  QString text;
  SetLastWinInetErrorCode(99999);
  EXPECT_EQ(GetWinInetErrorText(text), 99999);
  EXPECT_FALSE(text.isEmpty());
  SetLastWinInetErrorCode(0);
}

TEST(TextBytes, Utf8WithoutMarkAndEmptyStaysEmpty) {
  EXPECT_EQ(StringToUtf8Bytes(QString::fromUtf8("a=\xC3\xBC\xE2\x82\xAC")), QByteArray("a=\xC3\xBC\xE2\x82\xAC"));
  EXPECT_TRUE(StringToUtf8Bytes(QString()).isEmpty());
  EXPECT_TRUE(AnsiBytesToString(QByteArray()).isEmpty());
  EXPECT_EQ(AnsiBytesToString("plain text"), "plain text");
}

}  // namespace
