#include <gtest/gtest.h>

#include "transfer/curl/uCurlUrl.h"
#include "transfer/curl/uHostResolver.h"
#include "transfer/uTextBytes.h"
#include "transfer/uWinInetUtils.h"

namespace {

TEST(CurlUrl, KeepsQueryAsWrittenAndRejectsHostsThatAreNoNames) {
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http://127.0.0.1:81/a b/c?x=1?y=%41")).Url,
            "http://127.0.0.1:81/a%20b/c?x=1?y=%41");
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("https://example.test")).Url, "https://example.test:443/");
  // Without a '/', the query is part of the host and the request cannot go out.
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http://example.test?x=1")).ErrorCode, WinInetError::NameNotResolved);
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http:///path")).ErrorCode, WinInetError::InvalidUrl);
  // The library reads the name as a C string: a NUL must not leave the name in front of it.
  const std::string nul(1, '\0');
  EXPECT_EQ(BuildCurlUrl(MakeRequestTarget("http://other.test" + nul + ".example.test/x")).ErrorCode,
            WinInetError::InvalidUrl);
}

TEST(TextBytes, Utf8WithoutMarkAndEmptyStaysEmpty) {
  EXPECT_EQ(StringToUtf8Bytes(QString::fromUtf8("a=\xC3\xBC\xE2\x82\xAC")), QByteArray("a=\xC3\xBC\xE2\x82\xAC"));
  EXPECT_TRUE(StringToUtf8Bytes(QString()).isEmpty());
  EXPECT_TRUE(AnsiBytesToString(QByteArray()).isEmpty());
  EXPECT_EQ(AnsiBytesToString(QByteArray("plain text")), "plain text");
  EXPECT_EQ(AnsiBytesToString(QByteArray("a\xC3\xBC")), QString::fromUtf8("a\xC3\xBC"));
}

TEST(HostResolver, NamesNeedALookUpAddressesDoNot) {
  for (const char* literal : {"127.0.0.1", "::1", "[::1]", "10.0.0.255"}) EXPECT_TRUE(IsAddressLiteral(literal));
  for (const char* name : {"localhost", "dl.example", "127.0.0.1.example", ""}) EXPECT_FALSE(IsAddressLiteral(name));
  EXPECT_EQ(ResolveEntry("dl.example", 443, {"192.0.2.1", "2001:db8::1"}), "dl.example:443:192.0.2.1,[2001:db8::1]");
}

}  // namespace
