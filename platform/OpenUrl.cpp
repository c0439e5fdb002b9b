/*
 * Decides whether a text is an acceptable http or https address by cutting it into scheme,
 * authority, path, query and fragment and checking each against its own character set.
 * IsWebAddress makes the cuts, IsAuthority splits off user info and port, and IsMadeOf does the
 * character checks, percent escapes included. Nothing is decoded, normalised or stored.
 */
#include "platform/OpenUrl.h"

#include <cctype>
#include <string_view>

namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool IsUnreserved(char c) {
  // Bytes of a UTF-8 character are let through as the browser's IRI handling does.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || u >= 0x80;
}

bool IsSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// Every character passes AAllowed or is a well-formed percent escape.
template <typename Allowed>
bool IsMadeOf(std::string_view AText, Allowed AAllowed) {
  for (std::size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '%') {
      // Both digits must lie inside the text: "%4" fails because 0 + 2 reaches its size of 2,
      // while "%41" passes.
      if (i + 2 >= AText.size() || !IsHexDigit(AText[i + 1]) || !IsHexDigit(AText[i + 2])) return false;
      i += 2;
    } else if (!AAllowed(AText[i])) {
      return false;
    }
  }
  return true;
}

bool IsPort(std::string_view APort) {
  // Five digits at most keep the sum far from overflow; an empty port counts as 0 and passes, so
  // "host:" is accepted.
  if (APort.size() > 5) return false;
  long value = 0;
  for (const char c : APort) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

bool IsAuthority(std::string_view AAuthority) {
  // Splitting at the last '@' leaves any earlier one in the user info, where it is not allowed, so
  // "a@b@c" is refused.
  if (const auto at = AAuthority.rfind('@'); at != std::string_view::npos) {
    const auto userInfo = AAuthority.substr(0, at);
    if (!IsMadeOf(userInfo, [](char c) { return IsUnreserved(c) || IsSubDelim(c) || c == ':'; })) return false;
    AAuthority.remove_prefix(at + 1);
  }
  std::string_view host = AAuthority, port;
  // A bracketed host is taken whole first, so its inner colons are not mistaken for the port's:
  // "[::1]:8080" gives host "[::1]" and port "8080".
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    const auto literal = host.substr(1, close - 1);
    if (literal.empty() || literal.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
      return false;
    const auto rest = host.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    if (!rest.empty()) port = rest.substr(1);
    host = host.substr(0, close + 1);
  } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty() || !IsPort(port)) return false;
  return host.front() == '[' || IsMadeOf(host, [](char c) { return IsUnreserved(c) || IsSubDelim(c); });
}

bool IsPathChar(char c) { return IsUnreserved(c) || IsSubDelim(c) || c == ':' || c == '@' || c == '/'; }

// ALower must already be lower case, as only AText is folded.
bool EqualsLower(std::string_view AText, std::string_view ALower) {
  if (AText.size() != ALower.size()) return false;
  for (std::size_t i = 0; i < AText.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(AText[i])) != ALower[i]) return false;
  return true;
}

}  // namespace

bool IsWebAddress(const std::string& AAddress) {
  const std::string_view url(AAddress);
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const auto scheme = url.substr(0, colon);
  if (!EqualsLower(scheme, "http") && !EqualsLower(scheme, "https")) return false;
  // The colon was found, so this substr cannot throw, and a match guarantees that colon + 3 is
  // within the text.
  if (url.substr(colon + 1, 2) != "//") return false;

  auto rest = url.substr(colon + 3);
  const auto authorityEnd = rest.find_first_of("/?#");
  if (!IsAuthority(rest.substr(0, authorityEnd))) return false;
  if (authorityEnd == std::string_view::npos) return true;
  rest.remove_prefix(authorityEnd);

  // The fragment is cut off before the query is sought, because a '?' after '#' belongs to the
  // fragment.
  const auto hash = rest.find('#');
  const auto beforeFragment = rest.substr(0, hash);
  const auto question = beforeFragment.find('?');
  if (!IsMadeOf(beforeFragment.substr(0, question), IsPathChar)) return false;
  const auto inQuery = [](char c) { return IsPathChar(c) || c == '?'; };
  if (question != std::string_view::npos && !IsMadeOf(beforeFragment.substr(question + 1), inQuery)) return false;
  return hash == std::string_view::npos || IsMadeOf(rest.substr(hash + 1), inQuery);
}
