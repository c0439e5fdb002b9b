/*
 * Percent-encodes a complete URL. EncodeHitUrl copies scheme and host untouched, then sends path
 * and query separately through AppendEncoded, which decodes one UTF-8 character at a time and asks
 * PassesUnchanged whether it may stay as it is.
 */
#include "analytics/uHitUrlEncoder.h"

#include <string_view>

#include "platform/Text.h"

namespace {

// Characters that never pass unchanged, even inside the printable range.
constexpr std::string_view kUnsafe = "*<>#%\"{}|\\^[]`";

enum class TPart { Path, Query };

// A space (32) lies below the range and becomes "%20"; "+" stays in the query but turns into "%2B"
// in the path. The cast to char is reached only for codes up to 127, so it loses nothing.
bool PassesUnchanged(char32_t ACode, TPart APart) {
  const char32_t last = APart == TPart::Path ? 127 : 128;
  if (ACode < 33 || ACode > last) return false;
  if (ACode == U'+') return APart == TPart::Query;
  return ACode > 127 || kUnsafe.find(static_cast<char>(ACode)) == std::string_view::npos;
}

// Each character is taken whole: an astral one is never in the pass range and
// goes as its four bytes; malformed text goes as U+FFFD.
void AppendEncoded(std::string& AOut, std::string_view AText, TPart APart) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  for (std::size_t pos = 0; pos < AText.size();) {
    const char32_t code = NextUtf8Char(AText, pos);
    bytes.clear();
    AppendUtf8(bytes, code);
    if (PassesUnchanged(code, APart)) {
      AOut += bytes;
      continue;
    }
    // U+00E9, for example, is the bytes C3 A9 and comes out as "%C3%A9".
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      AOut += '%';
      AOut += kHex[byte >> 4];
      AOut += kHex[byte & 0x0F];
    }
  }
}

}  // namespace

std::string EncodeHitUrl(const std::string& AUrl) {
  const std::string_view url(AUrl);
  std::size_t hostStart = url.find("://");
  hostStart = hostStart == std::string_view::npos ? 0 : hostStart + 3;
  const std::size_t queryMark = url.find('?', hostStart);
  const std::size_t authorityEnd = [&] {
    const std::size_t slash = url.find('/', hostStart);
    if (slash != std::string_view::npos && (queryMark == std::string_view::npos || slash < queryMark)) return slash;
    return queryMark == std::string_view::npos ? url.size() : queryMark;
  }();
  const std::size_t pathEnd = queryMark == std::string_view::npos ? url.size() : queryMark;

  std::string out(url.substr(0, authorityEnd));
  out.reserve(AUrl.size() + AUrl.size() / 4);
  AppendEncoded(out, url.substr(authorityEnd, pathEnd - authorityEnd), TPart::Path);
  // Only the first "?" splits; later ones pass unchanged within the query.
  if (queryMark != std::string_view::npos) {
    out += '?';
    AppendEncoded(out, url.substr(queryMark + 1), TPart::Query);
  }
  return out;
}
