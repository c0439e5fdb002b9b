/*
 * Runs IsWebAddress over a table of addresses that must be accepted or refused. Besides the
 * scheme, the table covers hosts, ports, percent escapes, blanks, line breaks and fragments, so a
 * check of the "http" prefix alone would not pass.
 */
#include <gtest/gtest.h>

#include "platform/OpenUrl.h"

namespace {

TEST(WebAddress, OnlyWellFormedHttpAndHttpsAddressesWithAHostAreWebAddresses) {
  // Several refused entries differ from a good address in one detail: port 99999 is above 65535,
  // "%4" lacks its second hex digit, and "#b#c" has a second fragment mark.
  const struct {
    const char* Address;
    bool Web;
  } cases[] = {
      {"http://127.0.0.1:8080/ads/click?ad=2", true},
      {"https://www.example.com/", true},
      {"HTTPS://WWW.EXAMPLE.COM/x", true},
      {"http://example.com", true},
      {"http://user:pw@example.com:443/a%20b?q=1&r=%2F#top", true},
      {"http://[::1]:8080/", true},
      {"https://b\xC3\xBC"
       "cher.example/caf\xC3\xA9",
       true},
      {"", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"https:relative", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"ftp://example.com/", false},
      {"javascript:alert(1)", false},
      {"mailto:a@example.com", false},
      {"C:\\Windows\\notepad.exe", false},
      {"http://exa mple.com/", false},
      {"http://example.com/a b", false},
      {"http://example.com/\"x\"", false},
      {"http://example.com/%zz", false},
      {"http://example.com/%4", false},
      {"http://example.com:99999/", false},
      {"http://example.com:8o/", false},
      {"http://[::1/", false},
      {"http://example.com/\r\nHost: evil", false},
      {"http://example.com/a#b#c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.Address), c.Web) << c.Address;
}

}  // namespace
