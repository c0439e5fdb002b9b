/*
 * Tests which addresses count as web addresses, and that only those are passed on to the desktop.
 * The first test asks the predicate alone, from a table. The second calls OpenWebAddress with a
 * QObject registered as the handler for several schemes, so opened addresses land in a list
 * instead of a real browser.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "platform/OpenUrl.h"

namespace {

TEST(OpenUrl, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
  struct Case {
    const char* address;
    bool web;
  } cases[] = {
      {"http://127.0.0.1:8080/ads/click?ad=2", true},
      {"https://www.example.com/", true},
      {"HTTPS://WWW.EXAMPLE.COM/x", true},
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
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(QString::fromUtf8(c.address)), c.web) << c.address;
}

// Stands in for the browser: the desktop services hand registered schemes here.
class TBrowser : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> Opened;
 public slots:
  // Must stay a slot with this name, because QDesktopServices calls it through the string "open".
  void open(const QUrl& url) { Opened << url; }
};

TEST(OpenUrl, OnlyWebAddressesReachTheBrowser) {
  TBrowser browser;
  // file and ftp are registered too, so that one let through by mistake is recorded here and
  // starts no real program.
  for (const char* scheme : {"http", "https", "file", "ftp"}) QDesktopServices::setUrlHandler(scheme, &browser, "open");

  EXPECT_TRUE(OpenWebAddress("https://127.0.0.1/ads/click?ad=1"));
  EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(OpenWebAddress("ftp://127.0.0.1/x"));
  EXPECT_FALSE(OpenWebAddress("/etc/passwd"));

  // Taken back before the assertion, which may leave the test early, and before browser goes out
  // of scope.
  for (const char* scheme : {"http", "https", "file", "ftp"}) QDesktopServices::unsetUrlHandler(scheme);
  ASSERT_EQ(browser.Opened.size(), 1);
  EXPECT_EQ(browser.Opened.front(), QUrl("https://127.0.0.1/ads/click?ad=1"));
}

}  // namespace

#include "OpenUrlTest.moc"
