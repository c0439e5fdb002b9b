#include "platform/posix/HiveText.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "platform/Text.h"

namespace {

std::string DecodeUtf16(std::string_view ABytes, bool ABigEndian) {
  std::string out;
  out.reserve(ABytes.size() / 2);
  auto unit = [&](std::size_t i) -> char16_t {
    const auto first = static_cast<unsigned char>(ABytes[i]), second = static_cast<unsigned char>(ABytes[i + 1]);
    return static_cast<char16_t>(ABigEndian ? (first << 8) | second : (second << 8) | first);
  };
  // An odd last byte is no unit and is dropped.
  const std::size_t units = ABytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const char16_t low = unit(2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, u);
  }
  return out;
}

// Codes past the last character stand for stray bytes.
constexpr char32_t kStrayByte = 0x110000;

// The code point starting at APos, moving APos behind it; a byte that starts
// no well-formed sequence stands for itself, as a code no character has.
char32_t NextCode(std::string_view AText, std::size_t& APos) {
  const auto lead = static_cast<unsigned char>(AText[APos]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  bool wellFormed = length != 0 && length <= AText.size() - APos;
  char32_t code = length <= 1 ? lead : lead & (0x3Fu >> (length - 1));
  for (std::size_t k = 1; wellFormed && k < length; ++k) {
    const auto next = static_cast<unsigned char>(AText[APos + k]);
    wellFormed = (next & 0xC0) == 0x80;
    code = (code << 6) | (next & 0x3F);
  }
  if (!wellFormed) {
    ++APos;
    return kStrayByte + lead;
  }
  APos += length;
  return code;
}

locale_t UnicodeLocale() {
  // C.UTF-8 is built into the C library, so it exists whatever the user's
  // locale; without it the comparison falls back to ASCII case.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t Upper(char32_t ACode) {
  if (ACode < 0x80) return ACode >= 'a' && ACode <= 'z' ? ACode - 0x20 : ACode;
  const locale_t locale = UnicodeLocale();
  if (!locale || ACode >= kStrayByte) return ACode;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(ACode), locale));
}

}  // namespace

std::string EncodeHiveTextUtf16(std::string_view AText) {
  std::string out("\xFF\xFE", 2);
  out.reserve(2 + AText.size() * 2);
  auto unit = [&](char32_t AUnit) {
    out += static_cast<char>(AUnit & 0xFF);
    out += static_cast<char>((AUnit >> 8) & 0xFF);
  };
  for (std::size_t pos = 0; pos < AText.size();) {
    char32_t code = NextCode(AText, pos);
    // A stray byte is no character; it travels as the replacement character.
    if (code >= kStrayByte) code = 0xFFFD;
    if (code < 0x10000) {
      unit(code);
    } else {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

bool IsUtf16HiveText(std::string_view ABytes) {
  return ABytes.substr(0, 2) == "\xFF\xFE" || ABytes.substr(0, 2) == "\xFE\xFF";
}

std::string DecodeHiveText(std::string_view ABytes) {
  if (IsUtf16HiveText(ABytes)) return DecodeUtf16(ABytes.substr(2), ABytes[0] == '\xFE');
  if (ABytes.substr(0, 3) == "\xEF\xBB\xBF") ABytes.remove_prefix(3);
  return std::string(ABytes);
}

bool SameTextIgnoringCase(std::string_view A, std::string_view B) {
  std::size_t i = 0, j = 0;
  while (i < A.size() && j < B.size())
    if (Upper(NextCode(A, i)) != Upper(NextCode(B, j))) return false;
  return i == A.size() && j == B.size();
}
