// The hit URL encoder. Scheme and host must pass untouched; behind them the
// output may hold only the characters allowed in its part (the path stops at
// code 127 and escapes "+", the query goes to 128 and keeps it) and escapes of
// "%" and two upper-case hex digits, and it must decode back to the input. The
// first byte chooses how the rest becomes text: raw bytes, which may be
// malformed UTF-8 (each malformed sequence comes back as U+FFFD), or UTF-16
// units, which can hold unpaired surrogates (those come back as U+FFFD too).
#include <optional>
#include <string>
#include <string_view>

#include "analytics/uHitUrlEncoder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Text.h"

namespace {

constexpr std::string_view kNeverPlain = "*<>#%\"{}|\\^[]`";

enum class TPart { Path, Query };

bool Allowed(char32_t code, TPart part) {
  const char32_t last = part == TPart::Path ? 127 : 128;
  if (code < 33 || code > last) return false;
  if (code < 128 && kNeverPlain.find(static_cast<char>(code)) != std::string_view::npos) return false;
  return code != U'+' || part == TPart::Query;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Decodes an encoded part, checking each character on the way; nullopt when a
// character is not allowed there.
std::optional<std::string> Decode(std::string_view encoded, TPart part) {
  std::string bytes;
  for (std::size_t i = 0; i < encoded.size();) {
    if (encoded[i] == '%') {
      if (i + 2 >= encoded.size() || !IsUpperHex(encoded[i + 1]) || !IsUpperHex(encoded[i + 2])) return std::nullopt;
      bytes += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      i += 3;
      continue;
    }
    const std::size_t start = i;
    const char32_t code = NextUtf8Char(encoded, i);
    if (!Allowed(code, part)) return std::nullopt;
    bytes.append(encoded.substr(start, i - start));
  }
  return bytes;
}

// The text as the encoder reads it: every malformed sequence one U+FFFD.
std::string Normalized(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) AppendUtf8(out, NextUtf8Char(text, pos));
  return out;
}

void Check(const std::string& url) {
  const std::string encoded = EncodeHitUrl(url);
  std::size_t hostStart = url.find("://");
  hostStart = hostStart == std::string::npos ? 0 : hostStart + 3;
  const std::size_t queryMark = url.find('?', hostStart);
  const std::size_t pathEnd = queryMark == std::string::npos ? url.size() : queryMark;
  const std::size_t slash = url.find('/', hostStart);
  const std::size_t pathStart = slash != std::string::npos && slash < pathEnd ? slash : pathEnd;

  FUZZ_CHECK(encoded.compare(0, pathStart, url, 0, pathStart) == 0);
  const std::string_view rest = std::string_view(encoded).substr(pathStart);
  // The path's own characters never include "?", so the first one opens the query.
  const std::size_t encodedQueryMark = rest.find('?');
  FUZZ_CHECK((encodedQueryMark != std::string_view::npos) == (queryMark != std::string::npos));
  const auto path = Decode(rest.substr(0, encodedQueryMark), TPart::Path);
  FUZZ_CHECK(path && *path == Normalized(std::string_view(url).substr(pathStart, pathEnd - pathStart)));
  if (queryMark != std::string::npos) {
    const auto query = Decode(rest.substr(encodedQueryMark + 1), TPart::Query);
    FUZZ_CHECK(query && *query == Normalized(std::string_view(url).substr(queryMark + 1)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string url;
  if (data[0] % 2 == 0) {
    url.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    // UTF-16 units, paired surrogates joined, a lone one written as its own
    // three bytes, which no reader takes for a character.
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      char32_t unit = data[i] | data[i + 1] << 8;
      if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < size) {
        const char32_t low = data[i + 2] | data[i + 3] << 8;
        if (low >= 0xDC00 && low < 0xE000) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      AppendUtf8(url, unit);
    }
  }
  Check(url);
  return 0;
}
