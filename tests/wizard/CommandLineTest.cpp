/*
 * Pins how an argument list becomes update mode, package address, version text and window handle,
 * then checks the number parser at the 64-bit limits. The mode needs the fourth argument after the
 * program name and a first one starting with "/update" in either case, yet the other fields are
 * filled without it. A version gains a "v" unless it is empty or "UNKNOWN", and an unreadable
 * handle becomes 0.
 */
#include <gtest/gtest.h>

#include "wizard/uCommandLine.h"

namespace {

TEST(CommandLine, ModeVersionAndWindow) {
  const struct {
    std::vector<std::string> args;
    bool update;
    std::string url, versionText;
    std::int64_t window;
  } cases[] = {
      {{"setup"}, false, "", "", 0},
      {{"setup", "/update", "http://h/p.exe", "2.5.1"}, false, "http://h/p.exe", "v2.5.1", 0},  // three arguments
      {{"setup", "/UPDATE", "http://h/p.exe", "2.5.1", "4242"}, true, "http://h/p.exe", "v2.5.1", 4242},
      {{"setup", "/update2", "u", "UNKNOWN", "12"}, true, "u", "", 12},
      {{"setup", "/update", "u", "", "x12"}, true, "u", "", 0},
      {{"setup", "-update", "u", "1", "12"}, false, "u", "v1", 12},
      {{"setup", "/upd", "u", "1", "12"}, false, "u", "v1", 12},
      {{"setup", "/update", "u", "1", "-7"}, true, "u", "v1", -7},
      {{"setup", "/update", "u", "1", "99999999999999999999"}, true, "u", "v1", 0},  // does not fit
      {{"setup", "/update", "u", "1", " 12"}, true, "u", "v1", 0},
      {{"setup", "/update", "u", "1", "+"}, true, "u", "v1", 0},
  };
  for (const auto& c : cases) {
    const TCommandLine line = ParseCommandLine(c.args);
    // Short rows lack these arguments, so each index is guarded by the size.
    const std::string where = c.args.size() > 1 ? c.args[1] + " " + (c.args.size() > 4 ? c.args[4] : "") : "none";
    EXPECT_EQ(line.UpdateMode, c.update) << where;
    EXPECT_EQ(line.PackageUrl, c.url) << where;
    EXPECT_EQ(line.VersionText, c.versionText) << where;
    EXPECT_EQ(line.WindowHandle, c.window) << where;
  }
}

TEST(CommandLine, DecimalLimits) {
  std::int64_t value = 1;
  EXPECT_TRUE(ParseDecimal("9223372036854775807", value));
  EXPECT_EQ(value, INT64_MAX);
  EXPECT_TRUE(ParseDecimal("-9223372036854775808", value));
  EXPECT_EQ(value, INT64_MIN);
  // One above INT64_MAX, though the same digits fit with a minus sign.
  EXPECT_FALSE(ParseDecimal("9223372036854775808", value));
  EXPECT_FALSE(ParseDecimal("", value));
  EXPECT_FALSE(ParseDecimal("1e3", value));
}

}  // namespace
