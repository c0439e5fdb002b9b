// The skin's colours, read from the same style sheet the Linux edition
// applies ("MI_SKIN"), so both editions carry one skin. It reads the sheet's
// simple rules, `selector, selector { property: value; }` with /* comments */,
// and keeps those whose selectors name a skin section:
//   Type[skinSection="BUTTON"]   Type#pcTop[skinSection="MENUITEM"]
//   Type[skinSection="BUTTON"]:hover   Type[skinSection="CHECKBOX"]::indicator:checked
// A colour is the first #rrggbb of a value; a gradient's value gives its stops.
// Anything else (other selectors, malformed rules) is passed over. Any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TSkinColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  bool operator==(const TSkinColour&) const = default;
};

// What is being drawn: a control of a section (with its design name), one of
// its parts ("indicator", "chunk"; empty for the control itself), in a set of
// states ("hover", "pressed", "focus", "checked", "disabled").
struct TSkinQuery {
  std::string Section;
  std::string Name;
  std::string SubControl;
  std::set<std::string> States;
};

class TSkinSheet {
 public:
  TSkinSheet() = default;
  explicit TSkinSheet(std::string_view AText);

  bool HasSection(std::string_view ASection) const;
  // The colours of the first of AProperties that the most specific rule
  // matching AQuery sets, as in a style sheet's cascade: a rule matches when
  // its section and part are the query's, its name is none or the query's and
  // its states are among the query's; more states and a name make it more
  // specific, and a later rule wins a tie. Empty when no rule sets any.
  std::vector<TSkinColour> Colours(const TSkinQuery& AQuery, std::initializer_list<std::string_view> AProperties) const;
  std::optional<TSkinColour> Colour(const TSkinQuery& AQuery,
                                    std::initializer_list<std::string_view> AProperties) const;

 private:
  struct TRule {
    std::string Section, Name, SubControl;
    std::set<std::string> States;
    std::vector<std::pair<std::string, std::string>> Declarations;
  };
  void AddRule(std::string_view ASelectors, std::string_view ABody);

  std::vector<TRule> FRules;
};
