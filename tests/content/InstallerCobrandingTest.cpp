#include <sys/inotify.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "CobrandingFixture.h"

namespace {

struct Expected {
  QString name, id, url;
  bool exist;
};

void ExpectFields(TInstallerCobranding& c, const Expected& e, const std::string& what) {
  EXPECT_EQ(c.CompanyName(), e.name) << what;
  EXPECT_EQ(c.CobranderId(), e.id) << what;
  EXPECT_EQ(c.CompanyUrl(), e.url) << what;
  EXPECT_EQ(c.IsExist(), e.exist) << what;
}

QByteArray LogoBytes() {
  QByteArray logo;
  for (int i = 0; i < 301; ++i) logo.append(static_cast<char>((i * 37) & 0xFF));
  return logo;
}

using CobrandingRead = CobrandingFixture;

TEST_F(CobrandingRead, FileWithNothingAppendedYieldsNothing) {
  auto c = Read(Image());
  ExpectFields(*c, {"", "", "", false}, "plain image");
  EXPECT_EQ(c->AboutLogo().size(), 0);
}

TEST_F(CobrandingRead, LayoutsWithoutTwoAppendedMarkersYieldNothing) {
  const QByteArray body = "<cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id></cobranding>";
  const QByteArray m = CobrandingMarker();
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

TEST_F(CobrandingRead, BodiesAreReadAsTheirElementsSay) {
  const struct {
    const char* what;
    QByteArray body;
    Expected expected;
  } cases[] = {
      {"name without id", "<cobranding><company_name>Acme</company_name></cobranding>", {"Acme", "", "", false}},
      {"empty id", "<cobranding><company_name>Acme</company_name><cobrand_id/></cobranding>", {"Acme", "", "", false}},
      {"name and id without files",
       "<?xml version=\"1.0\"?><cobranding><company_name>Acme</company_name><cobrand_id>77</cobrand_id></cobranding>",
       {"Acme", "77", "", true}},
      {"blanks kept",
       "<cobranding><company_name>  Acme Ltd </company_name><cobrand_id> 7</cobrand_id></cobranding>",
       {"  Acme Ltd ", " 7", "", true}},
      {"later duplicates win",
       "<cobranding><company_name>Old</company_name><cobrand_id>1</cobrand_id><company_name>New</company_name>"
       "<cobrand_id>2</cobrand_id></cobranding>",
       {"New", "2", "", true}},
      {"entities and CDATA",
       "<cobranding><company_name>A &amp; B &lt;x&gt;</company_name><cobrand_id><![CDATA[<9>]]></cobrand_id>"
       "<company_url>http://p.example/?a=1&amp;b=2</company_url></cobranding>",
       {"A & B <x>", "<9>", "http://p.example/?a=1&b=2", true}},
      {"unknown elements ignored at both levels",
       "<cobranding><extra><company_name>Inner</company_name></extra><company_name>Acme</company_name>"
       "<files><readme>x</readme></files><cobrand_id>5</cobrand_id></cobranding>",
       {"Acme", "5", "", true}},
      {"document element in another case",
       "<Cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id></Cobranding>",
       {"", "", "", false}},
      {"another document element",
       "<branding><company_name>A</company_name><cobrand_id>1</cobrand_id></branding>",
       {"", "", "", false}},
      {"element holding elements stops the reading",
       "<cobranding><company_name>Acme</company_name><cobrand_id><b>1</b></cobrand_id>"
       "<company_url>http://p.example/</company_url></cobranding>",
       {"Acme", "", "", false}},
      {"not well-formed after the fields",
       "<cobranding><company_name>Acme</company_name><cobrand_id>1</cobrand_id><oops></cobranding>",
       {"", "", "", false}},
      {"not XML", "just text", {"", "", "", false}},
  };
  for (const auto& c : cases) {
    auto read = Read(Image() + Block(c.body));
    ExpectFields(*read, c.expected, c.what);
    EXPECT_EQ(read->AboutLogo().size(), 0) << c.what;
  }
}

TEST_F(CobrandingRead, ElementsAreReadInEveryOrder) {
  const QByteArray logo = LogoBytes();
  std::array<QByteArray, 4> elements = {
      "<company_name>Acme</company_name>",
      "<cobrand_id>42</cobrand_id>",
      "<company_url>https://acme.example/</company_url>",
      "<files><about_logo>" + logo.toBase64() + "</about_logo></files>",
  };
  std::sort(elements.begin(), elements.end());
  int orders = 0;
  do {
    QByteArray body = "<cobranding>";
    for (const QByteArray& e : elements) body += e;
    body += "</cobranding>";
    auto c = Read(Image() + Block(body));
    ExpectFields(*c, {"Acme", "42", "https://acme.example/", true}, body.toStdString());
    EXPECT_EQ(c->AboutLogo().data(), logo) << body.toStdString();
    ++orders;
  } while (std::next_permutation(elements.begin(), elements.end()));
  EXPECT_EQ(orders, 24);
}

TEST_F(CobrandingRead, OnlyTheLastOfTwoBlocksIsRead) {
  const QByteArray first =
      "<cobranding><company_name>First</company_name><cobrand_id>1</cobrand_id>"
      "<company_url>http://first.example/</company_url></cobranding>";
  const QByteArray second = "<cobranding><company_name>Second</company_name><cobrand_id>2</cobrand_id></cobranding>";
  auto c = Read(Image() + Block(first) + Block(second));
  ExpectFields(*c, {"Second", "2", "", true}, "two blocks");
}

TEST_F(CobrandingRead, LogoSkipsEveryCharacterOutsideTheAlphabet) {
  const QByteArray logo = LogoBytes();
  const QByteArray plain = logo.toBase64();
  QByteArray wrapped;
  for (qsizetype at = 0; at < plain.size(); at += 76) wrapped += plain.mid(at, 76) + "\r\n";
  QByteArray scattered;
  for (qsizetype at = 0; at < plain.size(); ++at) scattered += plain.mid(at, 1) + (at % 5 == 0 ? " \t-" : "");

  for (const QByteArray& text : {plain, "\r\n" + wrapped, scattered}) {
    auto c = Read(Image() + Block("<cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id><files>"
                                  "<about_logo>" +
                                  text + "</about_logo></files></cobranding>"));
    EXPECT_EQ(c->AboutLogo().data(), logo) << text.toStdString();
    EXPECT_EQ(c->AboutLogo().pos(), 0);
  }
}

TEST_F(CobrandingRead, BodyEncodingComesFromItsMarkOrDeclaration) {
  const QString name = QStringLiteral("Caf\u00e9 \u00dcber \u4e2d\u6587");
  const auto document = [&](const QString& encoding) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"%1\"?>\n<cobranding><company_name>%2</company_name>"
               "<cobrand_id>id-\u00e9</cobrand_id></cobranding>")
        .arg(encoding, name);
  };
  const auto encode = [](const QString& text, QStringConverter::Encoding encoding, bool bom) {
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return QByteArray(encoder.encode(text));
  };
  const std::pair<const char*, QByteArray> bodies[] = {
      {"UTF-16LE with mark", encode(document("UTF-16"), QStringConverter::Utf16LE, true)},
      {"UTF-16BE with mark", encode(document("UTF-16"), QStringConverter::Utf16BE, true)},
      {"UTF-16LE declared only", encode(document("UTF-16"), QStringConverter::Utf16LE, false)},
      {"ISO-8859-1 declared", encode(document("ISO-8859-1"), QStringConverter::Latin1, false)},
      {"UTF-8 without declaration",
       encode(document("UTF-8").section(QLatin1Char('\n'), 1), QStringConverter::Utf8, false)},
  };
  for (const auto& [what, body] : bodies) {
    auto c = Read(Image() + Block(body));
    const QString expectedName = std::string(what).starts_with("ISO") ? QString::fromLatin1(name.toLatin1()) : name;
    EXPECT_EQ(c->CompanyName(), expectedName) << what;
    EXPECT_EQ(c->CobranderId(), QStringLiteral("id-\u00e9")) << what;
  }
}

TEST_F(CobrandingRead, MarkersAcrossWindowBordersAreFound) {
  // Bytes behind the closing marker move both markers across the 1,024-byte
  // windows the search reads backwards.
  const QByteArray body = "<cobranding><company_name>Acme</company_name><cobrand_id>9</cobrand_id></cobranding>";
  const int bodyToOpening = CobrandingMarker().size() + body.size() + CobrandingMarker().size();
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
  const qsizetype marker = CobrandingMarker().size();
  for (const qsizetype border : {64 * 1024, 256 * 1024, 1024 * 1024}) {
    for (const qsizetype into : {qsizetype{1}, marker / 2, marker - 1}) {
      const std::string where = "border " + std::to_string(border) + ", " + std::to_string(into) + " bytes in";
      auto closing = Read(image + Block(large) + QByteArray(border - marker + into, 'x'));
      ExpectFields(*closing, {"Acme", "9", "", true}, "closing marker, " + where);
      EXPECT_TRUE(closing->AboutLogo().data() == logo) << where;
      const qsizetype tail = border - (marker + small.size() + marker) + into;
      auto opening = Read(image + Block(small) + QByteArray(tail, '@'));
      ExpectFields(*opening, {"Acme", "9", "", true}, "opening marker, " + where);
    }
  }
}

// Counts what the search asks of its file.
class CountingBuffer : public QBuffer {
 public:
  using QBuffer::QBuffer;
  int Reads = 0;
  int Seeks = 0;
  bool seek(qint64 pos) override {
    ++Seeks;
    return QBuffer::seek(pos);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    ++Reads;
    return QBuffer::readData(data, maxSize);
  }
};

TEST(CobrandingSearch, ReadsManyWindowsAtATime) {
  const QByteArray body = "<cobranding><company_name>Acme</company_name><cobrand_id>9</cobrand_id></cobranding>";
  QByteArray plain(4 * 1024 * 1024, 'x');
  plain.replace(1200, CobrandingMarker().size(), CobrandingMarker());
  for (const QByteArray& content : {plain, plain + CobrandingMarker() + body + CobrandingMarker()}) {
    QByteArray bytes = content;
    CountingBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray found;
    const bool block = content.size() > plain.size();
    EXPECT_EQ(TInstallerCobranding::FindCobrandingBlock(file, found), block);
    EXPECT_EQ(found, block ? body : QByteArray());
    // One read and a seek per 1,024-byte window would be 4,096 of each.
    EXPECT_LE(file.Reads, 64) << "plain file: " << !block;
    EXPECT_LE(file.Seeks, 64) << "plain file: " << !block;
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
  TInstallerCobranding missing(WorkDir() + QStringLiteral("/no-such-setup"));
  ExpectFields(missing, {"", "", "", false}, "missing file");
  TInstallerCobranding folder(WorkDir());
  ExpectFields(folder, {"", "", "", false}, "a folder");
}

TEST(CobrandingMarkerCount, ShippedWizardHoldsTheMarkerOnce) {
  // The setup file resellers stamp, not this test program: a second copy of
  // the marker in it would make every stamped copy read a wrong block.
  QFile wizard(QStringLiteral(TW_WIZARD_EXE));
  ASSERT_TRUE(wizard.open(QIODevice::ReadOnly)) << TW_WIZARD_EXE;
  const QByteArray image = wizard.readAll();
  const QByteArray marker = CobrandingMarker();
  ASSERT_EQ(marker.size(), 22);
  EXPECT_EQ(image.count(marker), 1);
}

}  // namespace
