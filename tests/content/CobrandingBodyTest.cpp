// The co-branding block's portable rules with the edition's XML reader: the
// body's elements, its encodings, the logo's Base64, and the backward search
// over a stream. The same suite runs natively and under Wine.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/IXmlReader.h"
#include "content/uBase64.h"
#include "content/uInstallerCobranding.h"
#include "content/uMarkerStarts.h"
#include "fixtures/TestFolder.h"
#include "platform/Stream.h"

namespace {

// What a reader should hold after parsing; "exist" is stated separately because a name can be read
// while the block still does not count as present.
struct Expected {
  std::string name, id, url;
  bool exist;
};

// The XML reader factory is global state. Each test installs the native one and puts the previous
// one back, so that tests which set their own factory do not depend on the order of running.
class CobrandingBody : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = SetXmlReaderFactory(&NativeXmlReaderFactory()); }
  void TearDown() override { SetXmlReaderFactory(FPrevious); }

  static void ExpectFields(const TInstallerCobranding& c, const Expected& e, const std::string& what) {
    EXPECT_EQ(c.CompanyName(), e.name) << what;
    EXPECT_EQ(c.CobranderId(), e.id) << what;
    EXPECT_EQ(c.CompanyUrl(), e.url) << what;
    EXPECT_EQ(c.IsExist(), e.exist) << what;
  }

 private:
  IXmlReaderFactory* FPrevious = nullptr;
};

// Since 37 is odd, the first 256 values are all different, so every byte value occurs, zero
// included; i = 7 gives 259 & 255 = 3. The length of 301 is one more than a multiple of three, so
// the Base64 text has 404 characters and ends in two padding signs.
std::string LogoBytes() {
  std::string logo;
  for (int i = 0; i < 301; ++i) logo += static_cast<char>((i * 37) & 0xFF);
  return logo;
}

// An encoder of the test's own, so that the decoder is not checked against its own counterpart.
// Three bytes fill 24 bits, which are cut into four groups of six; n bytes give n + 1 letters and
// the rest is padding. For "f" the bits are 0x660000, the groups start with 25 and 32, and the
// text is "Zg==".
std::string EncodeBase64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
    unsigned bits = 0;
    // The cast to unsigned char stops bytes from 0x80 up being sign-extended over the earlier
    // ones; places past the end count as zero.
    for (std::size_t i = 0; i < 3; ++i) bits = (bits << 8) | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    for (std::size_t i = 0; i < 4; ++i) text += i <= n ? kAlphabet[(bits >> (18 - 6 * i)) & 63] : '=';
  }
  return text;
}

// The later cases fix the lenient side of the decoder: whatever is outside the alphabet is
// skipped, the minus sign included, and an end without padding still counts. "Zm9vYg" leaves two
// letters, 12 bits, of which one byte is used. "+/+/" is 62, 63, 62, 63, or FB FF BF.
TEST(Base64, DecodesTheStandardVectorsAndSkipsWhatIsOutsideTheAlphabet) {
  const std::pair<std::string, std::string> cases[] = {
      // RFC 4648, section 10
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      // line breaks, blanks, other characters and unpadded ends
      {"Zm9v\r\nYmFy\r\n", "foobar"},
      {" Z m 9 v - Y m F y ", "foobar"},
      {"Zm9vYg", "foob"},
      {"\xc3\xa9Zm9v", "foo"},
      {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(DecodeBase64(text), bytes) << text;
  // A round trip over all 256 byte values, which also ends in a padded group as 256 is 3 x 85 + 1.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

TEST_F(CobrandingBody, ElementsAreReadAsTheySay) {
  // Together the cases fix these rules: a block exists only with both a name and an id that are
  // not empty, blanks are kept, a later duplicate replaces an earlier one, and element names match
  // by case. Two failures differ: an element holding elements stops the reading but keeps the
  // fields read before it, while a body that is not well-formed loses even the fields already
  // seen.
  const struct {
    const char* what;
    std::string body;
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
      {"comments inside a text",
       "<cobranding><company_name>Ac<!-- x -->me</company_name><cobrand_id>1</cobrand_id>"
       "</cobranding>",
       {"Acme", "1", "", true}},
      {"unknown elements ignored at both levels",
       "<cobranding><extra><company_name>Inner</company_name></extra><empty/><company_name>Acme</company_name>"
       "<files><readme>x</readme><blank/></files><cobrand_id>5</cobrand_id></cobranding>",
       {"Acme", "5", "", true}},
      {"empty files",
       "<cobranding><files/><company_name>Acme</company_name><cobrand_id>5</cobrand_id></cobranding>",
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
      {"a second document element",
       "<cobranding><company_name>Acme</company_name><cobrand_id>1</cobrand_id></cobranding><cobranding/>",
       {"", "", "", false}},
      {"not XML", "just text", {"", "", "", false}},
      {"empty", "", {"", "", "", false}},
  };
  for (const auto& c : cases) {
    // TEmpty gives an object that has read no file, so the fields can come only from the body
    // parsed next.
    TInstallerCobranding read{TInstallerCobranding::TEmpty{}};
    read.ParseCobrandingXml(c.body);
    ExpectFields(read, c.expected, c.what);
    EXPECT_EQ(read.AboutLogo().Size(), 0) << c.what;
  }
}

TEST_F(CobrandingBody, ElementsAreReadInEveryOrder) {
  const std::string logo = LogoBytes();
  std::array<std::string, 4> elements = {
      "<company_name>Acme</company_name>",
      "<cobrand_id>42</cobrand_id>",
      "<company_url>https://acme.example/</company_url>",
      "<files><about_logo>" + EncodeBase64(logo) + "</about_logo></files>",
  };
  // next_permutation returns false once it wraps round to the sorted order, so only a sorted start
  // visits all the orders.
  std::sort(elements.begin(), elements.end());
  int orders = 0;
  do {
    std::string body = "<cobranding>";
    for (const std::string& e : elements) body += e;
    body += "</cobranding>";
    TInstallerCobranding read{TInstallerCobranding::TEmpty{}};
    read.ParseCobrandingXml(body);
    ExpectFields(read, {"Acme", "42", "https://acme.example/", true}, body);
    // The logo is compared in each order too, since it sits one level deeper, inside the files
    // element.
    EXPECT_EQ(read.AboutLogo().Bytes(), logo) << body;
    ++orders;
  } while (std::next_permutation(elements.begin(), elements.end()));
  // Four different elements have 4 x 3 x 2 x 1 = 24 orders; a smaller count would mean that some
  // were left out.
  EXPECT_EQ(orders, 24);
}

TEST_F(CobrandingBody, LogoSkipsEveryCharacterOutsideTheAlphabet) {
  const std::string logo = LogoBytes();
  const std::string plain = EncodeBase64(logo);
  std::string wrapped;
  // The 404 characters make five lines of 76 and a last one of 24.
  for (std::size_t at = 0; at < plain.size(); at += 76) wrapped += plain.substr(at, 76) + "\r\n";
  std::string scattered;
  // Puts a blank, a tab and a minus sign behind the characters at 0, 5, 10 and so on. Five and
  // four share no factor, so the breaks fall at every place within a group of four letters.
  for (std::size_t at = 0; at < plain.size(); ++at) scattered += plain.substr(at, 1) + (at % 5 == 0 ? " \t-" : "");

  for (const std::string& text : {plain, "\r\n" + wrapped, scattered}) {
    TInstallerCobranding read{TInstallerCobranding::TEmpty{}};
    read.ParseCobrandingXml("<cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id><files><about_logo>" +
                            text + "</about_logo></files></cobranding>");
    EXPECT_EQ(read.AboutLogo().Bytes(), logo) << text;
    // The stream must stand at its start after parsing, so that whoever reads the logo next gets
    // all of it.
    EXPECT_EQ(read.AboutLogo().Position(), 0);
  }
}

// UTF-16 code units as bytes, in either order, with or without the mark.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian, bool mark) {
  std::string bytes;
  // Writes one code unit in the chosen order: U+4E2D becomes 2D 4E in little-endian and 4E 2D in
  // big-endian. The mark goes through the same function and so comes out as FF FE or FE FF.
  const auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  };
  if (mark) put(0xFEFF);
  for (const char16_t unit : text) put(unit);
  return bytes;
}

TEST_F(CobrandingBody, EncodingComesFromTheMarkOrTheDeclaration) {
  const std::u16string utf16 =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<cobranding><company_name>Caf\u00e9 \u00dcber \u4e2d\u6587"
      u"</company_name><cobrand_id>id-\u00e9</cobrand_id></cobranding>";
  // The literal is split before "ber" because a hex escape takes all the hex digits that follow;
  // "\x9cber" would swallow the b and the e.
  const std::string name =
      "Caf\xc3\xa9 \xc3\x9c"
      "ber \xe4\xb8\xad\xe6\x96\x87";
  const std::string utf8Body =
      "<cobranding><company_name>" + name + "</company_name><cobrand_id>id-\xc3\xa9</cobrand_id></cobranding>";
  // In Latin-1 each accented letter is a single byte. The Chinese characters of the other name
  // have no place in that encoding, hence the shorter name expected for these cases.
  const std::string latin1Body =
      "<cobranding><company_name>Caf\xe9 \xdc"
      "ber</company_name><cobrand_id>id-\xe9</cobrand_id></cobranding>";
  const std::string latin1Name =
      "Caf\xc3\xa9 \xc3\x9c"
      "ber";
  // The same bytes give the same block whatever the edition's XML engine
  // takes by itself; an encoding that cannot be decoded gives none.
  const struct {
    const char* what;
    std::string body, name;
  } cases[] = {
      {"UTF-16LE with mark", Utf16Bytes(utf16, false, true), name},
      {"UTF-16BE with mark", Utf16Bytes(utf16, true, true), name},
      {"UTF-16LE declared only", Utf16Bytes(utf16, false, false), name},
      {"UTF-8 with mark", "\xef\xbb\xbf" + utf8Body, name},
      {"UTF-8 without declaration", utf8Body, name},
      {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin1Body, latin1Name},
      {"Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>" + latin1Body, latin1Name},
      {"blanks before the document element", "\r\n \t" + utf8Body + "\r\n", name},
      {"blanks between declaration and element", "<?xml version=\"1.0\"?>\r\n\r\n" + utf8Body, name},
      {"an encoding we cannot decode", "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?>" + latin1Body, ""},
      {"Latin-1 bytes without a declaration", latin1Body, ""},
  };
  for (const auto& c : cases) {
    TInstallerCobranding read{TInstallerCobranding::TEmpty{}};
    read.ParseCobrandingXml(c.body);
    EXPECT_EQ(read.CompanyName(), c.name) << c.what;
    // The id holds an accented letter too, so the decoding is checked beyond the first field.
    EXPECT_EQ(read.CobranderId(), c.name.empty() ? "" : "id-\xc3\xa9") << c.what;
  }
}

TEST(CobrandingNoReader, ABodyWithoutAReaderSetsNothingAndRaisesNothing) {
  // Without a factory no reader can be made, and parsing must then leave the object empty instead
  // of throwing. The checks are EXPECTs, so the last line is reached and restores the global
  // factory even when one fails.
  IXmlReaderFactory* previous = SetXmlReaderFactory(nullptr);
  TInstallerCobranding read{TInstallerCobranding::TEmpty{}};
  read.ParseCobrandingXml("<cobranding><company_name>A</company_name><cobrand_id>1</cobrand_id></cobranding>");
  EXPECT_FALSE(read.IsExist());
  EXPECT_EQ(read.CompanyName(), "");
  SetXmlReaderFactory(previous);
}

// Counts what the search asks of its file.
class TCountingStream final : public TStream {
 public:
  // Passes everything on to a stream in memory and counts the calls to Read and Seek, whatever
  // number of bytes they ask for. Write and Size are passed on uncounted.
  explicit TCountingStream(std::string bytes) : FBytes(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    ++Reads;
    return FBytes.Read(buffer, count);
  }
  void Write(const void* buffer, std::size_t count) override { FBytes.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    ++Seeks;
    return FBytes.Seek(offset, origin);
  }
  std::int64_t Size() override { return FBytes.Size(); }
  int Reads = 0;
  int Seeks = 0;

 private:
  TMemoryStream FBytes;
};

// The shortest body that counts as a block: a name and an id, neither of them empty.
const std::string kSmallBody = "<cobranding><company_name>Acme</company_name><cobrand_id>9</cobrand_id></cobranding>";

TEST(CobrandingSearch, ReadsManyWindowsAtATime) {
  const std::string marker = CobrandingMarker();
  std::string plain(4 * 1024 * 1024, 'x');
  // A lone marker near the start is the costly case: the backward search has to go through nearly
  // all of the 4 MiB for a second marker that is not there. The replacement keeps the length, so
  // the sizes can be compared below.
  plain.replace(1200, marker.size(), marker);
  for (const std::string& content : {plain, plain + marker + kSmallBody + marker}) {
    TCountingStream file(content);
    std::string found;
    // The content with the appended block is the longer of the two, which is enough to tell which
    // result to expect.
    const bool block = content.size() > plain.size();
    EXPECT_EQ(TInstallerCobranding::FindCobrandingBlock(file, found), block);
    EXPECT_EQ(found, block ? kSmallBody : std::string());
    // One read and a seek per 1,024-byte window would be 4,096 of each.
    EXPECT_LE(file.Reads, 64) << "plain file: " << !block;
    EXPECT_LE(file.Seeks, 64) << "plain file: " << !block;
  }
}

TEST(CobrandingSearch, TakesTheBytesBetweenTheLastTwoMarkers) {
  const std::string m = CobrandingMarker();
  ASSERT_EQ(m.size(), 22u);
  // The run of 3,000 at-signs repeats the marker's first character, so the search meets many
  // beginnings that lead nowhere. The marker and the 500 letters behind it stand for a program
  // that contains the marker itself.
  const std::string image = "MZ" + std::string(3000, '@') + m + std::string(500, 'q');
  // Its opening marker shares a read with three earlier markers.
  const std::string longBody(TInstallerCobranding::SearchReadSize + 100, 'b');
  // Back-to-back markers are where one block ends and the next begins. The overlapping pair starts
  // only 21 bytes apart, less than a marker's length, so no body fits between them, and the search
  // must not fall back to an earlier pair. A marker cut short does not count, so the last two
  // whole ones are the program's own and the appended one, with the 500 letters between them.
  const struct {
    const char* what;
    std::string file;
    bool found;
    std::string body;
  } cases[] = {
      {"nothing appended", image, false, ""},
      {"one block", image + m + kSmallBody + m, true, kSmallBody},
      {"two blocks: the last", image + m + "first" + m + m + kSmallBody + m, true, kSmallBody},
      {"two blocks: the last, longer than a read", image + m + "first" + m + m + longBody + m, true, longBody},
      {"empty body", image + m + m, false, ""},
      {"overlapping markers", image + m.substr(0, m.size() - 1) + m, false, ""},
      {"markers in another case", image + "@cobrandingcheckpoint@x@cobrandingcheckpoint@", false, ""},
      {"a marker cut short at the end", image + m + "x" + m.substr(0, 21), true, std::string(500, 'q')},
      {"block only", m + "b" + m, true, "b"},
  };
  for (const auto& c : cases) {
    TMemoryStream file(c.file);
    // The starting value shows that the search leaves the caller's string alone when it finds no
    // block.
    std::string body = "untouched";
    EXPECT_EQ(TInstallerCobranding::FindCobrandingBlock(file, body), c.found) << c.what;
    EXPECT_EQ(body, c.found ? c.body : "untouched") << c.what;
  }
}

TEST(CobrandingSearch, MarkerStartsDoNotDependOnHowTheFileIsCut) {
  const std::string m = CobrandingMarker();
  // The marker begins and ends with the same character, so two of them can share it: 43 bytes hold
  // two whole markers.
  const std::string overlapping = m.substr(0, m.size() - 1) + m;
  const struct {
    const char* what;
    std::string file;
    // Offsets from the start of the file, with -1 for a marker that is not there. In "a block" the
    // first marker starts at 1 and ends before 23, the four letters of the body take 23 to 26, and
    // the second starts at 27. In "overlapping" the starts are 2 and 2 + 21 = 23.
    std::int64_t last, beforeLast;
  } cases[] = {
      {"none", std::string(100, '@'), -1, -1},
      {"one", "ab" + m + "cd", 2, -1},
      {"a block", "x" + m + "body" + m + "yz", 27, 1},
      {"overlapping", "ab" + overlapping, 23, 2},
      {"a marker cut short at the end", m + "x" + m + m.substr(0, 21), 23, 0},
      {"markers only", m + m + m, 44, 22},
  };
  // Pieces shorter than a marker, of its length less one, of its length, and
  // longer, so that every marker is cut at each of its bytes somewhere.
  for (const std::size_t size :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, m.size() - 1, m.size(), m.size() + 1, std::size_t{1000}}) {
    for (const auto& c : cases) {
      // A new object for each run, since it carries partial matches and positions from piece to
      // piece. The last piece may be shorter than the others, and the offsets must come out the
      // same for every piece size.
      TMarkerStarts starts(m);
      for (std::size_t at = 0; at < c.file.size(); at += size)
        starts.Take(c.file.data() + at, std::min(size, c.file.size() - at));
      EXPECT_EQ(starts.Last(), c.last) << c.what << ", pieces of " << size;
      EXPECT_EQ(starts.BeforeLast(), c.beforeLast) << c.what << ", pieces of " << size;
    }
  }
}

// Points the user's temporary folder (TMPDIR, on Windows TMP) at APath while it lives.
class TTemporaryFolderAt {
 public:
  explicit TTemporaryFolderAt(const std::filesystem::path& APath) {
#ifdef _WIN32
    // An environment variable on Windows holds at most 32,767 characters, so this buffer has room
    // for one with its closing zero.
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(L"TMP", old, 32768);
    // The call gives 0 for a variable that is not set and, for a buffer too small, the size it
    // would need; in neither case does the buffer hold a value to keep.
    FHad = length > 0 && length < 32768;
    if (FHad) FOld.assign(old, length);
    SetEnvironmentVariableW(L"TMP", APath.wstring().c_str());
#else
    const char* old = ::getenv("TMPDIR");
    FHad = old != nullptr;
    // The text is copied now because the pointer from getenv may no longer be valid after the
    // setenv below.
    if (FHad) FOld = old;
    ::setenv("TMPDIR", APath.c_str(), 1);
#endif
  }
  ~TTemporaryFolderAt() {
#ifdef _WIN32
    // A null value deletes the variable, so one that was not set before is not left behind as an
    // empty one.
    SetEnvironmentVariableW(L"TMP", FHad ? FOld.c_str() : nullptr);
#else
    if (FHad)
      ::setenv("TMPDIR", FOld.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
#endif
  }
  // A copy would restore the variable a second time, possibly while the other object still needs
  // the redirection.
  TTemporaryFolderAt(const TTemporaryFolderAt&) = delete;
  TTemporaryFolderAt& operator=(const TTemporaryFolderAt&) = delete;

 private:
  bool FHad = false;
  // The path's own string type is wide on Windows and narrow elsewhere, which suits the calls of
  // both branches.
  std::filesystem::path::string_type FOld;
};

TEST_F(CobrandingBody, AFileIsReadThroughATemporaryCopyThatIsRemovedAfterwards) {
  fixtures::TTestFolder folder("cobranding");
  // The temporary folder is a separate, empty subfolder, so whatever is found in it afterwards
  // must come from the reading.
  const std::filesystem::path temporary = std::filesystem::path(folder.Path()) / "tmp";
  std::filesystem::create_directory(temporary);
  // Declared after the test folder and so destroyed before it: the variable is restored while the
  // folder it points to still exists.
  const TTemporaryFolderAt redirected(temporary);
  const std::string m = CobrandingMarker();
  // The lone 0xFF between the first two markers is no valid body, so taking the wrong pair would
  // show. The at-signs behind the block repeat the marker's first character and keep the closing
  // marker away from the end of the file.
  folder.Write("setup.exe", std::string(70000, 'z') + m + "\xff" + m + kSmallBody + m + std::string(1500, '@'));

  TInstallerCobranding read(folder.File("setup.exe"));
  ExpectFields(read, {"Acme", "9", "", true}, "setup.exe");
  // Checked while the object is still alive: the copy must be gone once the constructor has
  // finished, not only when the object is destroyed.
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the copy stayed behind";
  // A file that cannot be opened gives an empty object, not an exception.
  TInstallerCobranding missing(folder.File("no-such-setup.exe"));
  ExpectFields(missing, {"", "", "", false}, "missing file");
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the copy of a missing file stayed behind";
}

TEST_F(CobrandingBody, MarkersAcrossThePiecesOfTheCopyAreFound) {
  // Behind a block lies more than the search's last read, so the markers are
  // sought as the copy is made, in pieces counted from the file's start: each
  // marker is put across borders that such pieces share.
  fixtures::TTestFolder folder("cobranding");
  const std::filesystem::path temporary = std::filesystem::path(folder.Path()) / "tmp";
  std::filesystem::create_directory(temporary);
  const TTemporaryFolderAt redirected(temporary);
  const std::string m = CobrandingMarker();
  const std::string behind(TInstallerCobranding::SearchReadSize + 100, 'q');
  for (const std::size_t border : {std::size_t{1} << 20, std::size_t{2} << 20}) {
    // The number of the marker's bytes that lie before the border: only the first, half of them,
    // or all but the last.
    for (const std::size_t into : {std::size_t{1}, m.size() / 2, m.size() - 1}) {
      const std::string where = "border " + std::to_string(border) + ", " + std::to_string(into) + " bytes in";
      // The filler is shortened by the leading marker and by "into", so the opening marker starts
      // at border - into: for 1,048,576 and 11 it starts at 1,048,565 with 11 bytes on each side.
      // If that marker were missed, the pair would begin at the one at offset 0 and the filler
      // would spoil the body.
      folder.Write("opening.exe", m + std::string(border - into - m.size(), 'z') + m + kSmallBody + m + behind);
      ExpectFields(TInstallerCobranding(folder.File("opening.exe")), {"Acme", "9", "", true}, "opening, " + where);
      // Here the closing marker is the one put across the border. Two markers, the filler and the
      // 84 bytes of the body come before it: for a start at 1,048,575 the filler is 1,048,575 - 44
      // - 84 = 1,048,447 bytes. If it were missed, the last pair would enclose the filler.
      const std::size_t closing = border - into;
      folder.Write("closing.exe",
                   m + std::string(closing - 2 * m.size() - kSmallBody.size(), 'z') + m + kSmallBody + m + behind);
      ExpectFields(TInstallerCobranding(folder.File("closing.exe")), {"Acme", "9", "", true}, "closing, " + where);
    }
  }
  // Checked once after all twelve readings, as a copy left by one of them would still be there.
  EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "a copy stayed behind";
}

}  // namespace
