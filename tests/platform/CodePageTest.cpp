#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

// Linux reads the system's code page as UTF-8: valid text stays, each
// malformed sequence becomes one U+FFFD.
TEST(SystemCodePage, LinuxReadsUtf8AndReplacesMalformedSequences) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\xC3\xBC\xE2\x82\xAC", "a\xC3\xBC\xE2\x82\xAC"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {std::string("x\0y", 3), std::string("x\0y", 3)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SystemCodePageToUtf8(in), out) << in;
}

}  // namespace
