/*
 * Trims text, writes hexadecimal, reads Base64 characters, and turns UTF-8 into code points and
 * back. The decoder takes its position from the caller and moves it at least one byte on, so a
 * loop over it ends. No state is kept between calls.
 */
#include "platform/Text.h"

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string TrimText(std::string_view AText) {
  std::size_t first = 0, last = AText.size();
  while (first < last && IsTrimmed(AText[first])) ++first;
  while (last > first && IsTrimmed(AText[last - 1])) --last;
  return std::string(AText.substr(first, last - first));
}

bool IsBlankText(std::string_view AText) {
  for (const char c : AText)
    if (!IsTrimmed(c)) return false;
  return true;
}

std::string IntToHex(std::uint64_t AValue, int ADigits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Runs at least once, so that 0 gives "0". The lowest digit comes first, hence the insertion in
  // front: 0x2F gives "F", then "2F".
  do {
    digits.insert(digits.begin(), kHex[AValue & 0xF]);
    AValue >>= 4;
  } while (AValue != 0);
  // Longer numbers are not cut. Comparing as int lets a negative ADigits mean no padding.
  if (static_cast<int>(digits.size()) < ADigits)
    digits.insert(0, static_cast<std::size_t>(ADigits) - digits.size(), '0');
  return digits;
}

char32_t NextUtf8Char(std::string_view AText, std::size_t& APos) {
  constexpr char32_t kReplacement = 0xFFFD;
  // APos must be below the text's size on entry; it is not checked here.
  const auto lead = static_cast<unsigned char>(AText[APos++]);
  if (lead < 0x80) return lead;
  int need = 0;
  char32_t code = 0;
  // The second byte's range excludes overlong forms, surrogates and codes past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    code = lead & 0x0F;
    // E0 before a byte under A0 would spell a code below 0x800, which fits two bytes; ED before A0
    // or more would spell a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < need; ++k) {
    if (APos >= AText.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(AText[APos]);
    // The unfitting byte is not consumed and starts the next character: E2 82 41 gives U+FFFD,
    // then 'A'.
    if (next < low || next > high) return kReplacement;
    low = 0x80;
    high = 0xBF;
    // Six bits from each further byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (next & 0x3F);
    ++APos;
  }
  return code;
}

void AppendUtf8(std::string& AText, char32_t ACode) {
  if (ACode < 0x80) {
    AText += static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    AText += static_cast<char>(0xC0 | (ACode >> 6));
    AText += static_cast<char>(0x80 | (ACode & 0x3F));
  } else if (ACode < 0x10000) {
    AText += static_cast<char>(0xE0 | (ACode >> 12));
    AText += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AText += static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    AText += static_cast<char>(0xF0 | (ACode >> 18));
    AText += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
    AText += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AText += static_cast<char>(0x80 | (ACode & 0x3F));
  }
}

// The padding character '=' gives -1 as well, so callers have to deal with it themselves.
int Base64Sextet(char AChar) {
  if (AChar >= 'A' && AChar <= 'Z') return AChar - 'A';
  if (AChar >= 'a' && AChar <= 'z') return AChar - 'a' + 26;
  if (AChar >= '0' && AChar <= '9') return AChar - '0' + 52;
  if (AChar == '+') return 62;
  if (AChar == '/') return 63;
  return -1;
}
