/*
 * Gathers six bits per alphabet character and emits a byte as soon as eight are held, so at most
 * six bits wait between characters.
 */
#include "content/uBase64.h"

#include "platform/Text.h"

std::string DecodeBase64(std::string_view AText) {
  std::string bytes;
  bytes.reserve(AText.size() / 4 * 3 + 3);
  unsigned bits = 0;
  int count = 0;
  for (const char c : AText) {
    const int sextet = Base64Sextet(c);
    if (sextet < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(sextet);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
      bits &= (1u << count) - 1;
    }
  }
  return bytes;
}
