/*
 * Turns the argument list into a TCommandLine. ParseCommandLine copies arguments 2 to 4 by
 * position in either mode, and ParseDecimal makes the window number from the last of them. Bad
 * input raises no error: a missing argument reads as empty text, and an unreadable window number
 * as 0.
 */
#include "wizard/uCommandLine.h"

#include <limits>

namespace {

// Only the text is folded, and only A to Z, so the prefix must be lower case already: "/UPDATE"
// matches "/update", but nothing can match a prefix "/Update".
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool EqualsNoCase(const std::string& text, const std::string& lowered) {
  return text.size() == lowered.size() && StartsWithNoCase(text, lowered);
}

}  // namespace

bool ParseDecimal(const std::string& AText, std::int64_t& AValue) {
  std::size_t i = 0;
  bool negative = false;
  if (i < AText.size() && (AText[i] == '+' || AText[i] == '-')) negative = AText[i++] == '-';
  if (i == AText.size()) return false;
  // Accumulated as a negative number, whose range holds the smallest value too.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    // Tested before the multiplication, which could overflow. With -922337203685477580 so far, a
    // digit 8 passes and gives exactly the minimum; for a digit 9 the limit becomes
    // -922337203685477579 and the text is refused.
    if (value < (kMin + digit) / 10) return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return false;
    value = -value;
  }
  // Written only on success; every false return leaves the caller's value alone.
  AValue = value;
  return true;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments) {
  TCommandLine result;
  // The switch and three more arguments; "/update2" counts as the switch too.
  result.UpdateMode = AArguments.size() >= 5 && StartsWithNoCase(AArguments[1], "/update");
  const auto argument = [&](std::size_t i) { return i < AArguments.size() ? AArguments[i] : std::string(); };
  result.PackageUrl = argument(2);
  result.Version = argument(3);
  if (!result.Version.empty() && !EqualsNoCase(result.Version, "unknown")) result.VersionText = "v" + result.Version;
  result.WindowText = argument(4);
  if (!ParseDecimal(result.WindowText, result.WindowHandle)) result.WindowHandle = 0;
  return result;
}
