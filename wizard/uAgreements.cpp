/*
 * Picks, caches and shows one of two agreements. Both public calls hand a constant record to Show,
 * which takes the text from the object's cache, then the site, then the built-in resource, and
 * passes it to the modal viewer. Resource bytes are decoded to UTF-8 by their mark and then given
 * uniform line ends; a page from the site skips both steps.
 */
#include "wizard/uAgreements.h"

#include <cstdint>

#include "platform/Text.h"
#include "transfer/uWinInetRequest.h"
#include "wizard/uAgreementViewer.h"

struct TAgreements::TAgreement {
  const char* Query;
  const char* ResName;
  const char* Title;
  // A pointer to member, so one static record serves every TAgreements object and still says which
  // of its texts to fill.
  std::string TAgreements::*Cache;
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code unit of AUnitSize bytes at APos, in the given byte order.
std::uint32_t UnitAt(std::string_view ABytes, std::size_t APos, int AUnitSize, bool ABigEndian) {
  std::uint32_t unit = 0;
  for (int i = 0; i < AUnitSize; ++i) {
    // Takes the most significant byte first: 41 00 read as little-endian gives 0x0041. The cast
    // matters where char is signed, as a byte above 0x7F would otherwise spread its sign over the
    // upper bits.
    const auto byte =
        static_cast<unsigned char>(ABytes[APos + static_cast<std::size_t>(ABigEndian ? i : AUnitSize - 1 - i)]);
    unit = (unit << 8) | byte;
  }
  return unit;
}

std::string Utf16ToUtf8(std::string_view ABytes, bool ABigEndian) {
  std::string text;
  std::size_t pos = 0;
  for (; pos + 2 <= ABytes.size(); pos += 2) {
    char32_t code = UnitAt(ABytes, pos, 2, ABigEndian);
    if (code >= 0xD800 && code <= 0xDBFF && pos + 4 <= ABytes.size()) {
      const std::uint32_t low = UnitAt(ABytes, pos + 2, 2, ABigEndian);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of 2 then passes over the low half.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        pos += 2;
      } else {
        // pos is not moved on here, so the unit that failed to complete the pair is read again as
        // a character of its own.
        code = kReplacement;
      }
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // A low half without a high one before it, or a high half with too few bytes behind it.
      code = kReplacement;
    }
    AppendUtf8(text, code);
  }
  // A lone byte at the end is half a character.
  if (pos < ABytes.size()) AppendUtf8(text, kReplacement);
  return text;
}

std::string Utf32ToUtf8(std::string_view ABytes, bool ABigEndian) {
  std::string text;
  std::size_t pos = 0;
  for (; pos + 4 <= ABytes.size(); pos += 4) {
    const std::uint32_t code = UnitAt(ABytes, pos, 4, ABigEndian);
    const bool valid = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    AppendUtf8(text, valid ? static_cast<char32_t>(code) : kReplacement);
  }
  if (pos < ABytes.size()) AppendUtf8(text, kReplacement);
  return text;
}

std::string ValidUtf8(std::string_view ABytes) {
  std::string text;
  std::size_t pos = 0;
  while (pos < ABytes.size()) AppendUtf8(text, NextUtf8Char(ABytes, pos));
  return text;
}

std::string DecodeByMark(std::string_view ABytes) {
  // Input shorter than the mark gives a shorter piece, which cannot match. The marks are sv
  // literals because two of them contain zero bytes, where a plain C string would end.
  const auto starts = [&ABytes](std::string_view AMark) { return ABytes.substr(0, AMark.size()) == AMark; };
  using namespace std::string_view_literals;
  // UTF-32 LE first: its mark begins with UTF-16 LE's.
  if (starts("\xFF\xFE\x00\x00"sv)) return Utf32ToUtf8(ABytes.substr(4), false);
  if (starts("\x00\x00\xFE\xFF"sv)) return Utf32ToUtf8(ABytes.substr(4), true);
  if (starts("\xEF\xBB\xBF"sv)) return ValidUtf8(ABytes.substr(3));
  if (starts("\xFF\xFE"sv)) return Utf16ToUtf8(ABytes.substr(2), false);
  if (starts("\xFE\xFF"sv)) return Utf16ToUtf8(ABytes.substr(2), true);
  return SystemCodePageToUtf8(ABytes);
}

}  // namespace

std::string AgreementResourceText(std::string_view ABytes) {
  const std::string text = DecodeByMark(ABytes);
  std::string joined;
  joined.reserve(text.size() + text.size() / 16);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch != '\r' && ch != '\n') continue;
    joined.append(text, start, i - start).append("\r\n");
    // CR LF counts as one line end: in "a\r\nb" the CR at 1 ends the line, the LF is skipped and
    // the next line starts at 3.
    if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // An unended last line gets its CR LF; empty text stays empty.
  if (start < text.size()) joined.append(text, start, std::string::npos).append("\r\n");
  return joined;
}

TAgreements::TAgreements(std::string ASiteUrl, TResourceSource AResources)
    : FSiteUrl(std::move(ASiteUrl)), FResources(std::move(AResources)) {}

void TAgreements::ShowLicenseAgreement() {
  static const TAgreement kLicense{"?req=license&id=121", "LicenseAgreement", "License Agreement",
                                   &TAgreements::FLicenseText};
  Show(kLicense);
}

void TAgreements::ShowServiceLevelAgreement() {
  static const TAgreement kServiceLevel{"?req=license&id=163", "ServiceLevelAgreement", "Service Level Agreement",
                                        &TAgreements::FServiceLevelText};
  Show(kServiceLevel);
}

void TAgreements::Show(const TAgreement& AAgreement) {
  // Read only when needed. If the resource itself raises, the call in the catch block raises again
  // and the exception leaves Show.
  const auto builtIn = [this, &AAgreement] { return AgreementResourceText(FResources(AAgreement.ResName)); };
  try {
    std::string& cache = this->*AAgreement.Cache;
    // When the fetch raises, nothing is assigned, so a blank cache stays blank and the next click
    // asks the site again.
    if (IsBlankText(cache)) cache = GetUrlText(AgreementUrl(AAgreement.Query));
    // A blank page is remembered as the built-in copy so the site is not asked again.
    if (IsBlankText(cache)) cache = builtIn();
    TAgreementViewer::ShowAgreement(AAgreement.Title, cache);
  } catch (...) {
    // The cache stays as it was: a failure to show is no reason to forget a good text.
    TAgreementViewer::ShowAgreement(AAgreement.Title, builtIn());
  }
}
