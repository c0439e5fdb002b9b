// The command line of update mode. Input: the arguments, NUL-separated, the
// program first. Update mode must be exactly "the switch and three more"; the
// version text "v" and the version unless it is empty or "unknown"; and the
// window handle the number the text spells (the standard library's reading of
// a decimal, with an optional "+") or 0 when it spells none or does not fit.
#include <charconv>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "wizard/uCommandLine.h"

namespace {

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool ReferenceDecimal(const std::string& text, std::int64_t& value) {
  std::string digits = text;
  if (!digits.empty() && digits[0] == '+') {
    digits.erase(0, 1);
    if (!digits.empty() && digits[0] == '-') return false;
  }
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  return error == std::errc() && stop == end && !digits.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  for (const QByteArray& field : InputBytes(data, size).split('\0')) arguments.push_back(field.toStdString());
  const TCommandLine line = ParseCommandLine(arguments);

  const bool updateSwitch = arguments.size() > 1 && Lowered(arguments[1]).starts_with("/update");
  FUZZ_CHECK(line.UpdateMode == (arguments.size() >= 5 && updateSwitch));
  const std::string version = arguments.size() > 3 ? arguments[3] : std::string();
  FUZZ_CHECK(line.Version == version);
  FUZZ_CHECK(line.VersionText == (version.empty() || Lowered(version) == "unknown" ? "" : "v" + version));

  std::int64_t expected = 0;
  if (!ReferenceDecimal(line.WindowText, expected)) expected = 0;
  FUZZ_CHECK(line.WindowHandle == expected);
  FUZZ_CHECK(line.WindowText == (arguments.size() > 4 ? arguments[4] : std::string()));
  return 0;
}
