#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "CobrandingFixture.h"

namespace {

struct Expected {
  QString name, id, url;
  bool exist;
};

void ExpectFields(TInstallerCobranding& c, const Expected& e, const std::string& what) {
  EXPECT_EQ(c.CompanyName(), e.name.toStdString()) << what;
  EXPECT_EQ(c.CobranderId(), e.id.toStdString()) << what;
  EXPECT_EQ(c.CompanyUrl(), e.url.toStdString()) << what;
  EXPECT_EQ(c.IsExist(), e.exist) << what;
}

using CobrandingRead = CobrandingFixture;

TEST_F(CobrandingRead, FileWithNothingAppendedYieldsNothing) {
  auto c = Read(Image());
  ExpectFields(*c, {"", "", "", false}, "plain image");
  EXPECT_EQ(c->AboutLogo().Size(), 0);
}

TEST_F(CobrandingRead, LayoutsWithoutTwoAppendedMarkersYieldNothing) {
  const QByteArray body = "<cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id></cobranding>";
  const QByteArray m = Marker();
  const std::pair<const char*, QByteArray> layouts[] = {
      {"opening marker only", Image() + m + body},
      {"empty body", Image() + m + m},
      {"overlapping markers", Image() + body + m.left(m.size() - 1) + m},
      {"no marker at all", QByteArray(3000, 'x') + body},
  };
  for (const auto& [what, content] : layouts) {
    auto c = Read(content);
    ExpectFields(*c, {"", "", "", false}, what);
  }
}

TEST_F(CobrandingRead, OnlyTheLastOfTwoBlocksIsRead) {
  const QByteArray first =
      "<cobranding><company_name>First</company_name><cobrand_id>1</cobrand_id>"
      "<company_url>http://first.example/</company_url></cobranding>";
  const QByteArray second = "<cobranding><company_name>Second</company_name><cobrand_id>2</cobrand_id></cobranding>";
  auto c = Read(Image() + Block(first) + Block(second));
  ExpectFields(*c, {"Second", "2", "", true}, "two blocks");
}

TEST_F(CobrandingRead, MarkersAcrossWindowBordersAreFound) {
  // Bytes behind the closing marker move both markers across the 1,024-byte
  // windows the search reads backwards.
  const QByteArray body = "<cobranding><company_name>Acme</company_name><cobrand_id>9</cobrand_id></cobranding>";
  const int bodyToOpening = Marker().size() + body.size() + Marker().size();
  std::vector<int> trailing = {0, 1, 1001, 1002, 1003, 1012, 1023, 1024, 1025, 2047, 2048 - bodyToOpening + 5};
  for (int t = 1024 - bodyToOpening - 2; t <= 1024 - bodyToOpening + 23; ++t) trailing.push_back(t);
  for (const int t : trailing) {
    auto c = Read(Image(4000) + Block(body) + QByteArray(t, '@'));
    ExpectFields(*c, {"Acme", "9", "", true}, "trailing " + std::to_string(t));
  }
  // The whole file inside one window, and a block right at the file's start.
  ExpectFields(*Read(Block(body)), {"Acme", "9", "", true}, "block only");
}

TEST_F(CobrandingRead, MarkersAcrossTheBordersOfLargerReadsAreFound) {
  // However many windows one read takes, its borders lie on window borders
  // counted from the end: each marker is put across such borders, far back.
  // The first body, with its logo, is longer than any of those reads.
  const QByteArray logo(700 * 1024, '\x5a');
  const QByteArray large =
      "<cobranding><company_name>Acme</company_name><cobrand_id>9</cobrand_id><files>"
      "<about_logo>" +
      logo.toBase64() + "</about_logo></files></cobranding>";
  const QByteArray small = "<cobranding><company_name>Acme</company_name><cobrand_id>9</cobrand_id></cobranding>";
  const QByteArray image = Image(1300 * 1024);
  const qsizetype marker = Marker().size();
  for (const qsizetype border : {64 * 1024, 256 * 1024, 1024 * 1024}) {
    for (const qsizetype into : {qsizetype{1}, marker / 2, marker - 1}) {
      const std::string where = "border " + std::to_string(border) + ", " + std::to_string(into) + " bytes in";
      auto closing = Read(image + Block(large) + QByteArray(border - marker + into, 'x'));
      ExpectFields(*closing, {"Acme", "9", "", true}, "closing marker, " + where);
      EXPECT_TRUE(closing->AboutLogo().Bytes() == logo.toStdString()) << where;
      const qsizetype tail = border - (marker + small.size() + marker) + into;
      auto opening = Read(image + Block(small) + QByteArray(tail, '@'));
      ExpectFields(*opening, {"Acme", "9", "", true}, "opening marker, " + where);
    }
  }
}

TEST_F(CobrandingRead, ReadsAPrivateCopyInTheTemporaryFolderAndRemovesIt) {
  // Closes come between opens, so that inotify cannot merge repeated opens.
  constexpr uint32_t kWatched = IN_CREATE | IN_OPEN | IN_CLOSE | IN_DELETE;
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(TempDir()).constData(), kWatched), 0);

  auto c = Read(Image() + Block("<cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id></cobranding>"));
  EXPECT_TRUE(c->IsExist());

  alignas(inotify_event) char buffer[4096];
  const ssize_t length = ::read(watch, buffer, sizeof buffer);
  ::close(watch);
  ASSERT_GT(length, 0) << "nothing happened in the temporary folder";
  std::vector<std::pair<uint32_t, std::string>> events;
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    events.emplace_back(event->mask & kWatched, event->len ? event->name : "");
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  // Opened once, by its exclusive creation: the copy is written and read
  // through that descriptor, never opened again by a name that could by then
  // be a link to somewhere else.
  std::vector<uint32_t> masks;
  for (const auto& [mask, name] : events) {
    masks.push_back(mask);
    EXPECT_EQ(name, events[0].second);
  }
  EXPECT_EQ(masks, (std::vector<uint32_t>{IN_CREATE, IN_OPEN, IN_CLOSE_WRITE, IN_DELETE}));
  EXPECT_TRUE(events[0].second.starts_with("ins") && events[0].second.ends_with(".tmp")) << events[0].second;
}

TEST_F(CobrandingRead, UnreadableSourceYieldsNothing) {
  TInstallerCobranding missing((WorkDir() + QStringLiteral("/no-such-setup")).toStdString());
  ExpectFields(missing, {"", "", "", false}, "missing file");
  TInstallerCobranding folder(WorkDir().toStdString());
  ExpectFields(folder, {"", "", "", false}, "a folder");
}

TEST(CobrandingOfThisProcess, TheReadStartedEarlyIsTheOneEveryThreadGets) {
  StartReadingInstallerCobranding();
  StartReadingInstallerCobranding();
  TInstallerCobranding* fromThere = nullptr;
  std::thread other([&] { fromThere = GetInstallerCobranding(); });
  TInstallerCobranding* const fromHere = GetInstallerCobranding();
  other.join();
  ASSERT_NE(fromHere, nullptr);
  EXPECT_EQ(fromHere, fromThere);
  EXPECT_FALSE(fromHere->IsExist()) << "this test program carries no block";
}

TEST(CobrandingMarkerCount, ShippedWizardHoldsTheMarkerOnce) {
  // The setup file resellers stamp, not this test program: a second copy of
  // the marker in it would make every stamped copy read a wrong block.
  QFile wizard(QStringLiteral(TW_WIZARD_EXE));
  ASSERT_TRUE(wizard.open(QIODevice::ReadOnly)) << TW_WIZARD_EXE;
  const QByteArray image = wizard.readAll();
  const QByteArray marker = QByteArray::fromStdString(CobrandingMarker());
  ASSERT_EQ(marker.size(), 22);
  EXPECT_EQ(image.count(marker), 1);
}

}  // namespace
