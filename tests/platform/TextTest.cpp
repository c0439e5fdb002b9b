/*
 * Pins down the text helpers byte by byte: trimming, hexadecimal output, and UTF-8 decoding and
 * encoding. Each case feeds a table of inputs through the helpers, with non-ASCII bytes written as
 * escapes so the source file's encoding plays no part.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace {

TEST(Text, TrimmingTakesBlanksAndControlCharactersOffBothEndsOnly) {
  const struct {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {" \t\r\n\x01\x1F ", ""},
      {"  a b  ", "a b"},
      {"\x7F"
       "a\x7F",
       "\x7F"
       "a\x7F"},                                   // DEL is above U+0020
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is no blank here
      {" \xE2\x82\xAC ", "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimText(c.In), c.Out) << c.In;
    // Ties the two functions together: a text is blank exactly when trimming leaves nothing of it.
    EXPECT_EQ(IsBlankText(c.In), c.Out.empty()) << c.In;
  }
}

TEST(Text, IntToHexIsUpperCaseAndPaddedToTheWidthAsked) {
  // The width is a minimum. 0xABC at width 8 becomes 00000ABC, while 0x123456789 keeps all nine
  // digits.
  const struct {
    std::uint64_t Value;
    int Digits;
    const char* Text;
  } cases[] = {
      {0, 1, "0"},
      {0, 8, "00000000"},
      {0xABC, 1, "ABC"},
      {0xABC, 8, "00000ABC"},
      {0xDEADBEEF, 8, "DEADBEEF"},
      {0x123456789ULL, 8, "123456789"},
      {0xFFFFFFFFFFFFFFFFULL, 1, "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntToHex(c.Value, c.Digits), c.Text) << c.Value;
}

TEST(Text, Utf8IsReadCharacterByCharacterAndMalformedBytesBecomeReplacements) {
  const struct {
    std::string In;
    std::u32string Out;
  } cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
      // A lone continuation byte, a lead byte without its continuation, an overlong form,
      // an encoded surrogate and a code past U+10FFFF.
      {"\x80"
       "a",
       U"\uFFFDa"},
      {"\xE2\x82"
       "a",
       U"\uFFFDa"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE2\x82", U"\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u32string decoded;
    // NextUtf8Char moves pos itself, so it must advance on malformed bytes too or this loop would
    // not end. E2 82 before "a" yields one replacement for two bytes, but C0 AF yields two.
    for (std::size_t pos = 0; pos < c.In.size();) decoded += NextUtf8Char(c.In, pos);
    EXPECT_EQ(decoded, c.Out) << c.In;
  }
  std::string encoded;
  for (const char32_t code : std::u32string(U"a\u00E9\u20AC\U0001F600")) AppendUtf8(encoded, code);
  EXPECT_EQ(encoded, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
