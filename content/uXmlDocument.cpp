/*
 * Turns the raw bytes of an XML document into UTF-8 text without its declaration, or refuses them.
 * The first bytes settle the layout. UTF-16 is decoded before the declaration is read, while other
 * layouts are read as they stand, since the declaration must first name their encoding. That name
 * is then held against the layout, and the rest is checked or converted to match. Helpers report
 * failure as an empty optional or false, which NormaliseXmlDocument passes on as false.
 */
#include "content/uXmlDocument.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace {

// AsciiCompatible is the fallback: the declaration can be read byte by byte, and the name in it
// picks the TEncoding.
enum class TLayout { Utf8Marked, Utf16Le, Utf16Be, AsciiCompatible };
enum class TEncoding { Utf8, Latin1, Windows1252, Ascii };

// Unpaired surrogates and an odd byte at the end cannot be decoded.
std::optional<std::string> FromUtf16(std::string_view ABytes, bool ABigEndian) {
  if (ABytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t AAt) -> char16_t {
    const auto first = static_cast<unsigned char>(ABytes[AAt]), second = static_cast<unsigned char>(ABytes[AAt + 1]);
    return static_cast<char16_t>(ABigEndian ? (first << 8) | second : (second << 8) | first);
  };
  std::string text;
  text.reserve(ABytes.size() / 2);
  for (std::size_t at = 0; at < ABytes.size(); at += 2) {
    const char16_t high = unit(at);
    if (high >= 0xDC00 && high <= 0xDFFF) return std::nullopt;
    if (high >= 0xD800 && high <= 0xDBFF) {
      if (at + 2 >= ABytes.size()) return std::nullopt;
      const char16_t low = unit(at + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below
      // passes over the low half, which the loop would otherwise reject as unpaired.
      AppendUtf8(text, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
      at += 2;
    } else {
      AppendUtf8(text, high);
    }
  }
  return text;
}

// Shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view AText) {
  for (std::size_t at = 0; at < AText.size();) {
    const auto lead = static_cast<unsigned char>(AText[at]);
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      // Leads 0xC0 and 0xC1 are left out, as they could only spell codes below 0x80, which fit in
      // one byte.
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (at + length > AText.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(AText[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // E2 82 AC builds 0x20AC and passes. E0 80 80 builds 0, below the three-byte least of 0x800,
    // and ED A0 80 builds the surrogate 0xD800, so both are refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

// 0x80..0x9F of Windows-1252; 0 where the code page leaves a byte undefined.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<std::string> FromSingleByte(std::string_view ABytes, TEncoding AEncoding) {
  std::string text;
  text.reserve(ABytes.size() + ABytes.size() / 4);
  for (const char c : ABytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Latin-1 bytes equal their code points and pass through unchanged. In Windows-1252 only 0x80
    // to 0x9F differ: 0x80 becomes 0x20AC, while 0x81 finds 0 in the table and fails the whole
    // text.
    char32_t code = byte;
    if (byte >= 0x80) {
      if (AEncoding == TEncoding::Ascii) return std::nullopt;
      if (AEncoding == TEncoding::Windows1252 && byte < 0xA0) {
        code = kWindows1252High[byte - 0x80];
        if (code == 0) return std::nullopt;
      }
    }
    AppendUtf8(text, code);
  }
  return text;
}

std::string Lower(std::string_view AText) {
  std::string lower(AText);
  // The parameter is unsigned because tolower is undefined for negative values other than EOF,
  // which a plain char above 0x7F may give.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "<?xml" followed by a blank opens a declaration; "<?xml-stylesheet" is an
// ordinary processing instruction.
bool OpensDeclaration(std::string_view AText) {
  return AText.size() > 5 && AText.substr(0, 5) == "<?xml" && IsBlank(AText[5]);
}

struct TDeclaration {
  std::size_t End = 0;  // behind "?>"; 0 when there is no declaration
  std::string Encoding;  // lower case; empty when not named
};

// version, then optionally encoding, then optionally standalone, in that order.
std::optional<TDeclaration> ReadDeclaration(std::string_view AText) {
  TDeclaration declaration;
  // No declaration counts as success, with End 0 and no encoding; the empty optional is kept for a
  // malformed one.
  if (!OpensDeclaration(AText)) return declaration;
  std::size_t at = 5;
  const auto skipBlanks = [&] {
    const std::size_t from = at;
    while (at < AText.size() && IsBlank(AText[at])) ++at;
    // The result matters only in front of an attribute, where a blank is required; around the
    // equals sign it is ignored.
    return at > from;
  };
  const char* const names[] = {"version", "encoding", "standalone"};
  // The index of the earliest name still allowed, so 3 means that none may follow.
  std::size_t next = 0;
  for (;;) {
    const bool blank = skipBlanks();
    if (AText.substr(at, 2) == "?>") {
      if (next == 0) return std::nullopt;  // a version is required
      declaration.End = at + 2;
      return declaration;
    }
    if (!blank || next == 3) return std::nullopt;
    std::size_t nameEnd = at;
    while (nameEnd < AText.size() && std::isalpha(static_cast<unsigned char>(AText[nameEnd]))) ++nameEnd;
    const std::string_view name = AText.substr(at, nameEnd - at);
    // The index only moves forward, so standalone may directly follow version, while a repeated or
    // misplaced name runs on to 3 and is refused. The first name must be version.
    while (next < 3 && name != names[next]) {
      if (next == 0) return std::nullopt;
      ++next;
    }
    if (next == 3) return std::nullopt;
    at = nameEnd;
    skipBlanks();
    if (at >= AText.size() || AText[at] != '=') return std::nullopt;
    ++at;
    skipBlanks();
    if (at >= AText.size() || (AText[at] != '"' && AText[at] != '\'')) return std::nullopt;
    const std::size_t close = AText.find(AText[at], at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = AText.substr(at + 1, close - at - 1);
    at = close + 1;
    if (next == 0) {
      // At least one digit must follow the dot: 1.0 and 1.1 pass, 1. and 2.0 do not.
      if (value.size() < 3 || value.substr(0, 2) != "1." ||
          !std::all_of(value.begin() + 2, value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    } else if (next == 1) {
      if (value.empty() || !std::isalpha(static_cast<unsigned char>(value[0])) ||
          !std::all_of(value.begin(), value.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; }))
        return std::nullopt;
      declaration.Encoding = Lower(value);
    } else if (value != "yes" && value != "no") {
      return std::nullopt;
    }
    ++next;
  }
}

// Expects the lower-case name from ReadDeclaration, where an empty one means UTF-8. A UTF-16 name
// yields no encoding here, so a document in a byte-wise layout that claims it is refused.
std::optional<TEncoding> SingleByteEncodingNamed(const std::string& AName) {
  if (AName.empty() || AName == "utf-8" || AName == "utf8") return TEncoding::Utf8;
  for (const char* name : {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1", "iso-ir-100", "cp819",
                           "ibm819", "csisolatin1"})
    if (AName == name) return TEncoding::Latin1;
  for (const char* name : {"windows-1252", "cp1252", "x-cp1252"})
    if (AName == name) return TEncoding::Windows1252;
  for (const char* name : {"us-ascii", "ascii", "iso646-us", "ansi_x3.4-1968"})
    if (AName == name) return TEncoding::Ascii;
  return std::nullopt;
}

// Plain utf-16 fits either byte order, but a name that states the order must match the layout
// found.
bool NamesUtf16(const std::string& AName, TLayout ALayout) {
  return AName.empty() || AName == "utf-16" || (AName == "utf-16le" && ALayout == TLayout::Utf16Le) ||
         (AName == "utf-16be" && ALayout == TLayout::Utf16Be);
}

TLayout LayoutOf(std::string_view& ABytes, bool& AUnknown) {
  // The prefixes are sv literals because they hold zero bytes, at which a view made from a plain
  // literal would end.
  const auto starts = [&](std::string_view APrefix) { return ABytes.substr(0, APrefix.size()) == APrefix; };
  using namespace std::string_view_literals;
  AUnknown = false;
  // Four-byte units are checked first: their marks begin like UTF-16's.
  if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv) || starts("\0\0\0<"sv) || starts("<\0\0\0"sv)) {
    AUnknown = true;
    return TLayout::AsciiCompatible;
  }
  if (starts("\xEF\xBB\xBF"sv)) {
    // ABytes is the caller's own view, so the mark is gone for the later steps too; left in place,
    // it would stand before the declaration and hide it.
    ABytes.remove_prefix(3);
    return TLayout::Utf8Marked;
  }
  if (starts("\xFF\xFE"sv)) {
    ABytes.remove_prefix(2);
    return TLayout::Utf16Le;
  }
  if (starts("\xFE\xFF"sv)) {
    ABytes.remove_prefix(2);
    return TLayout::Utf16Be;
  }
  // Without a mark, UTF-16 shows itself by the "<?" of its declaration.
  if (starts("<\0?\0"sv)) return TLayout::Utf16Le;
  if (starts("\0<\0?"sv)) return TLayout::Utf16Be;
  return TLayout::AsciiCompatible;
}

}  // namespace

bool NormaliseXmlDocument(std::string_view ABytes, std::string& ADocument) {
  bool unknown = false;
  const TLayout layout = LayoutOf(ABytes, unknown);
  if (unknown) return false;

  std::string text;
  if (layout == TLayout::Utf16Le || layout == TLayout::Utf16Be) {
    std::optional<std::string> decoded = FromUtf16(ABytes, layout == TLayout::Utf16Be);
    if (!decoded) return false;
    text = std::move(*decoded);
  } else {
    text.assign(ABytes);
  }

  // A declaration behind blanks is no declaration, and "xml" is reserved for
  // one: the document is not well-formed.
  const std::size_t firstMarkup = text.find_first_not_of(" \t\r\n");
  if (firstMarkup != 0 && firstMarkup != std::string::npos && OpensDeclaration(std::string_view(text).substr(firstMarkup)))
    return false;
  const std::optional<TDeclaration> declaration = ReadDeclaration(text);
  if (!declaration) return false;

  // The declaration is left out because the text handed on is UTF-8, whatever encoding it named.
  // With End 0 the whole text remains.
  std::string_view rest = std::string_view(text).substr(declaration->End);
  std::string body;
  if (layout == TLayout::Utf16Le || layout == TLayout::Utf16Be) {
    if (!NamesUtf16(declaration->Encoding, layout)) return false;
    body.assign(rest);
  } else {
    const std::optional<TEncoding> encoding = SingleByteEncodingNamed(declaration->Encoding);
    // A UTF-8 mark contradicts any other named encoding; a missing name counts as UTF-8 and
    // passes.
    if (!encoding || (layout == TLayout::Utf8Marked && *encoding != TEncoding::Utf8)) return false;
    if (*encoding == TEncoding::Utf8) {
      if (!IsUtf8(rest)) return false;
      body.assign(rest);
    } else {
      std::optional<std::string> decoded = FromSingleByte(rest, *encoding);
      if (!decoded) return false;
      body = std::move(*decoded);
    }
  }
  const std::size_t start = body.find_first_not_of(" \t\r\n");
  // ADocument is written only here, so it keeps its old value on failure. A document of nothing
  // but blanks succeeds with an empty string.
  ADocument = start == std::string::npos ? std::string() : body.substr(start);
  return true;
}
