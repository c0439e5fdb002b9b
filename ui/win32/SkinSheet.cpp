/*
 * Turns a style sheet's text into a flat list of rules and answers colour queries from it. The
 * constructor strips the comments, cuts the text at its braces and hands each selector list and
 * body to AddRule, which stores one rule per usable selector in sheet order. Colours scans that
 * list for the best match and only then reads the hex colours out of the winning value. The rules
 * are filled during construction alone, and the queries are const.
 */
#include "ui/win32/SkinSheet.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view Trim(std::string_view AText) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!AText.empty() && blank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && blank(AText.back())) AText.remove_suffix(1);
  return AText;
}

std::string WithoutComments(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size();) {
    if (AText.compare(i, 2, "/*") == 0) {
      const std::size_t end = AText.find("*/", i + 2);
      // An unclosed comment swallows the rest of the sheet.
      if (end == std::string_view::npos) break;
      i = end + 2;
      result += ' ';
    } else {
      result += AText[i++];
    }
  }
  return result;
}

// The parts are trimmed views into AText, so they must not outlive it. Empty parts are kept:
// "a;b;" gives "a", "b" and "", and the callers skip the empty one.
std::vector<std::string_view> Split(std::string_view AText, char ASeparator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The index runs one past the last character so that the part after the last separator is pushed
  // too.
  for (std::size_t i = 0; i <= AText.size(); ++i) {
    if (i == AText.size() || AText[i] == ASeparator) {
      parts.push_back(Trim(AText.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::vector<TSkinColour> ColoursOf(std::string_view AValue) {
  std::vector<TSkinColour> colours;
  for (std::size_t i = 0; i + 7 <= AValue.size(); ++i) {
    if (AValue[i] != '#') continue;
    int digits[6];
    bool hex = true;
    // After the first bad digit the && skips the rest and leaves them unset; they are not read,
    // since the next test drops the candidate.
    for (int d = 0; d < 6; ++d) hex = hex && (digits[d] = HexDigit(AValue[i + 1 + d])) >= 0;
    // #rgb and #rrggbbaa are not the skin's.
    if (!hex || (i + 7 < AValue.size() && NameChar(AValue[i + 7]))) continue;
    // Two digits make one byte: "#1aff00" gives 1 * 16 + 10 = 26, then 255 and 0.
    colours.push_back({static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
                       static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
                       static_cast<std::uint8_t>(digits[4] * 16 + digits[5])});
    // Together with the loop's own step this passes all seven characters of the colour.
    i += 6;
  }
  return colours;
}

}  // namespace

TSkinSheet::TSkinSheet(std::string_view AText) {
  const std::string text = WithoutComments(AText);
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t open = text.find('{', position);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open);
    // A rule that is never closed is dropped, while the rules before it stay.
    if (close == std::string::npos) break;
    AddRule(std::string_view(text).substr(position, open - position),
            std::string_view(text).substr(open + 1, close - open - 1));
    position = close + 1;
  }
}

void TSkinSheet::AddRule(std::string_view ASelectors, std::string_view ABody) {
  // Copied into strings, because the views point into the constructor's local text. Each selector
  // of the list gets the same declarations.
  std::vector<std::pair<std::string, std::string>> declarations;
  for (std::string_view declaration : Split(ABody, ';')) {
    // Only the first colon divides name from value, so a gradient's value may hold colons of its
    // own.
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    declarations.emplace_back(std::string(Trim(declaration.substr(0, colon))),
                              std::string(Trim(declaration.substr(colon + 1))));
  }
  for (std::string_view selector : Split(ASelectors, ',')) {
    // Type#name[skinSection="X"]::part:state:state; descendant selectors name no section of ours.
    if (selector.empty() || std::any_of(selector.begin(), selector.end(),
                                        [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
      continue;
    TRule rule;
    std::size_t i = 0;
    while (i < selector.size() && NameChar(selector[i])) ++i;
    bool valid = true;
    // Each turn reads one piece after the type name and moves i past it; the first piece that does
    // not parse ends the loop and discards the whole selector.
    while (valid && i < selector.size()) {
      const char c = selector[i];
      if (c == '#' || c == ':') {
        const bool part = c == ':' && i + 1 < selector.size() && selector[i + 1] == ':';
        std::size_t start = i + (part ? 2 : 1), end = start;
        while (end < selector.size() && NameChar(selector[end])) ++end;
        const std::string word(selector.substr(start, end - start));
        valid = !word.empty();
        if (c == '#')
          rule.Name = word;
        else if (part)
          rule.SubControl = word;
        else
          rule.States.insert(word);
        i = end;
      } else if (c == '[') {
        const std::size_t end = selector.find(']', i);
        constexpr std::string_view kPrefix = "skinSection=\"";
        // With no closing bracket the length is 0, and i + 1 is at most the selector's size, so
        // substr does not throw.
        const std::string_view attribute = selector.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
        // The attribute must be longer than the 13 characters of the prefix, or the prefix's own
        // quote could pass for the closing one.
        valid = end != std::string_view::npos && attribute.size() > kPrefix.size() &&
                attribute.substr(0, kPrefix.size()) == kPrefix && attribute.back() == '"';
        // For skinSection="BUTTON" that is 20 - 13 - 1 = 6 characters, the bare BUTTON.
        if (valid) rule.Section = std::string(attribute.substr(kPrefix.size(), attribute.size() - kPrefix.size() - 1));
        i = end == std::string_view::npos ? selector.size() : end + 1;
      } else {
        valid = false;
      }
    }
    if (!valid || rule.Section.empty()) continue;
    rule.Declarations = declarations;
    FRules.push_back(std::move(rule));
  }
}

bool TSkinSheet::HasSection(std::string_view ASection) const {
  return std::any_of(FRules.begin(), FRules.end(),
                     [ASection](const TRule& ARule) { return ARule.Section == ASection; });
}

std::vector<TSkinColour> TSkinSheet::Colours(const TSkinQuery& AQuery,
                                             std::initializer_list<std::string_view> AProperties) const {
  const std::string* best = nullptr;
  int bestWeight = -1;
  for (const TRule& rule : FRules) {
    if (rule.Section != AQuery.Section || rule.SubControl != AQuery.SubControl) continue;
    if (!rule.Name.empty() && rule.Name != AQuery.Name) continue;
    // std::includes needs both ranges sorted, which std::set gives. A rule without states passes
    // for every query.
    if (!std::includes(AQuery.States.begin(), AQuery.States.end(), rule.States.begin(), rule.States.end())) continue;
    const std::string* value = nullptr;
    // The caller's order of properties decides, not their order in the rule.
    for (std::string_view property : AProperties) {
      const auto found = std::find_if(rule.Declarations.begin(), rule.Declarations.end(),
                                      [property](const auto& ADeclaration) { return ADeclaration.first == property; });
      if (found != rule.Declarations.end()) {
        value = &found->second;
        break;
      }
    }
    // A rule that sets none of the properties does not compete, however specific it is.
    if (!value) continue;
    // A name outweighs the states: a named rule with one state weighs 101, an unnamed one with two
    // states weighs 2. The starting weight of -1 lets a plain rule of weight 0 be taken.
    const int weight = (rule.Name.empty() ? 0 : 100) + static_cast<int>(rule.States.size());
    if (weight >= bestWeight) {
      best = value;
      bestWeight = weight;
    }
  }
  // When the winning value holds no hex colour the result is empty; a less specific rule is not
  // tried instead.
  return best ? ColoursOf(*best) : std::vector<TSkinColour>{};
}

std::optional<TSkinColour> TSkinSheet::Colour(const TSkinQuery& AQuery,
                                              std::initializer_list<std::string_view> AProperties) const {
  const std::vector<TSkinColour> colours = Colours(AQuery, AProperties);
  if (colours.empty()) return std::nullopt;
  return colours.front();
}
