/*
 * Cuts an ad's three addresses out of its HTML by plain text search, without parsing tags. The
 * click and picture addresses are each searched from the start; the view beacon only in what
 * follows the picture address. A missing marker leaves its field empty.
 */
#include "content/uAdFragment.h"

#include <vector>

namespace {

// One pass that does not look at its own output: removing "amp;" from "aamp;mp;" leaves "amp;".
// What must not be empty, or the search would never advance.
std::string RemoveAll(std::string Text, std::string_view What) {
  std::string out;
  out.reserve(Text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = Text.find(What, from)) != std::string::npos; from = at + What.size())
    out.append(Text, from, at - from);
  out.append(Text, from);
  return out;
}

}  // namespace

std::ptrdiff_t FindFirst(std::string_view Text, std::string_view Needle, std::ptrdiff_t From) {
  const auto n = static_cast<std::ptrdiff_t>(Text.size());
  const auto m = static_cast<std::ptrdiff_t>(Needle.size());
  if (From < 0) From = 0;
  if (m == 0) return From <= n ? From : -1;
  if (n - From < m) return -1;
  // Knuth-Morris-Pratt: a naive search is quadratic on a long needle of
  // repeated characters, which an ad server controls.
  std::vector<std::ptrdiff_t> border(static_cast<std::size_t>(m), 0);
  // border[i] is the length of the longest proper prefix of Needle that also ends at i; "abac"
  // gives 0, 0, 1, 0.
  for (std::ptrdiff_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && Needle[i] != Needle[k]) k = border[static_cast<std::size_t>(k - 1)];
    if (Needle[i] == Needle[k]) ++k;
    border[static_cast<std::size_t>(i)] = k;
  }
  // i never moves back. Finding "abac" in "ababac", the mismatch at i = 3 drops k from 3 to 1, and
  // the match completes at i = 5, returning 2.
  for (std::ptrdiff_t i = From, k = 0; i < n; ++i) {
    while (k > 0 && Text[i] != Needle[k]) k = border[static_cast<std::size_t>(k - 1)];
    if (Text[i] == Needle[k]) ++k;
    if (k == m) return i - m + 1;
  }
  return -1;
}

std::string ExtractBetween(std::string_view Text, std::string_view StartMarker, std::string_view EndMarker) {
  const std::size_t start = Text.find(StartMarker);
  if (start == std::string_view::npos) return {};
  const std::size_t valueStart = start + StartMarker.size();
  if (EndMarker.empty()) return std::string(Text.substr(valueStart));
  const std::size_t end = Text.find(EndMarker, valueStart);
  if (end == std::string_view::npos) return {};
  return std::string(Text.substr(valueStart, end - valueStart));
}

TAdFragment ParseAdFragment(const std::string& Html) {
  constexpr std::string_view imgMarker = "<img src='";
  constexpr std::string_view quote = "'";
  TAdFragment fragment;
  fragment.Url = ExtractBetween(Html, "<a href='", quote);
  fragment.PictureUrl = ExtractBetween(Html, imgMarker, quote);
  // The view beacon is looked for behind the first place the picture's
  // address occurs, which may lie before the picture's own tag.
  std::string_view rest = Html;
  // With no picture address, the search below meets the same first marker again and ends empty
  // too.
  if (!fragment.PictureUrl.empty()) {
    const std::ptrdiff_t at = FindFirst(Html, fragment.PictureUrl);
    rest = at < 0 ? std::string_view() : rest.substr(static_cast<std::size_t>(at) + fragment.PictureUrl.size());
  }
  fragment.ViewDummyImgUrl = RemoveAll(ExtractBetween(rest, imgMarker, quote), "amp;");
  return fragment;
}
