/*
 * Rewrites the text in three passes, each copying the stretches between matches into a new string,
 * so inserted text is not searched again within its pass.
 */
#include "wizard/uAgreementText.h"

std::string ReplaceAllOccurrences(const std::string& ASource, const std::string& APattern,
                                  const std::string& AReplacement) {
  // Searching for an empty pattern would match between every character.
  if (APattern.empty()) return ASource;
  std::string result;
  result.reserve(ASource.size());
  std::string::size_type from = 0;
  for (std::string::size_type at = ASource.find(APattern); at != std::string::npos; at = ASource.find(APattern, from)) {
    result.append(ASource, from, at - from);
    result += AReplacement;
    from = at + APattern.size();
  }
  // The tail behind the last match, or the whole source when nothing matched.
  result.append(ASource, from, std::string::npos);
  return result;
}

std::string AgreementPlainText(const std::string& AText) {
  // The pattern includes the space, so "a<br/>b" keeps its tag.
  std::string text = ReplaceAllOccurrences(AText, "<br/> ", "\r\n");
  text = ReplaceAllOccurrences(text, "<p>", "\r\n\r\n");
  return ReplaceAllOccurrences(text, "</p>", "");
}
