/*
 * Runs a table of command lines through SplitCommandLine and compares whole argument lists,
 * covering separators, quoting, backslashes and UTF-8 bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Process.h"

namespace {

TEST(SplitCommandLine, FollowsTheWindowsQuotingRules) {
  const struct {
    const char* Line;
    // Quotes group text without ending an argument, so a"b c"d is the single argument ab cd. A
    // backslash is literal unless a quote follows it.
    std::vector<std::string> Expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"\t a\tb \t", {"a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /VERYSILENT", {"C:\\Program Files\\x.exe", "/VERYSILENT"}},
      {"\"/tmp/with blanks/tw_1A.exe\"", {"/tmp/with blanks/tw_1A.exe"}},
      {"a\"b c\"d", {"ab cd"}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"unclosed quote stays whole", {"unclosed quote stays whole"}},
      {"back\\slash \\\"", {"back\\slash", "\\"}},
      {"/update http://h/p?a=1&b=2 2.5.1 0", {"/update", "http://h/p?a=1&b=2", "2.5.1", "0"}},
      {"caf\xC3\xA9 \"\xE2\x82\xAC x\"", {"caf\xC3\xA9", "\xE2\x82\xAC x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Expected) << c.Line;
}

}  // namespace
