#include <gtest/gtest.h>

#include <string>

#include "platform/win32/WinText.h"

namespace {

using namespace std::string_literals;

TEST(WinText, ValidTextRoundTrips) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"Tillwright", L"Tillwright"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC",
       L"Gr\u00FC\u00DFe \u20AC"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // beyond the BMP: a surrogate pair
      {"a\0b"s, L"a\0b"s},                    // the length counts, not a NUL
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8.size();
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8.size();
  }
}

TEST(WinText, BadInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("a\xFF"
                       "b"),
            L"a\uFFFDb");
  EXPECT_EQ(WideToUtf8(L"\xD800x"), "\xEF\xBF\xBDx");  // a lone high surrogate
}

}  // namespace
