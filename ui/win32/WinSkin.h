// The application's skin, as every form of this backend draws it: ApplySkin
// on any form sets it for all of them, the way one skin manager serves the
// whole program, and forms made later take it too. Owner-drawn controls read
// their colours here; a control without a skin section, or whose section the
// skin does not style, keeps the system's look. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/win32/SkinSheet.h"

class TWinSkin {
 public:
  // Parses ASheet (empty takes the skin off) and has every registered form restyle.
  static void Set(const std::string& ASheet);
  static const TSkinSheet& Sheet();
  static bool Styles(const std::string& ASection) { return !ASection.empty() && Sheet().HasSection(ASection); }
  // A shorthand ("border: 1px solid #rrggbb") names a colour too.
  static std::optional<COLORREF> Background(const TSkinQuery& AQuery);
  static std::optional<COLORREF> Border(const TSkinQuery& AQuery);
  static std::optional<COLORREF> Text(const TSkinQuery& AQuery);

  // Forms register while they exist; ARestyle runs after each change.
  static void AddForm(const void* AForm, std::function<void()> ARestyle);
  static void RemoveForm(const void* AForm);
};

inline COLORREF ToColorRef(const TSkinColour& AColour) { return RGB(AColour.Red, AColour.Green, AColour.Blue); }
