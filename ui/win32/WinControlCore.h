// What every control of the Win32 backend does the same way over its window:
// its design name and id, bounds in design pixels relative to its parent, its
// own visibility flag (WS_VISIBLE), the design font at the window's DPI, skin
// section, cursor, tab stop, focus and alignment, and the input state its
// window procedure keeps between messages. UI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/Controls.h"
#include "ui/win32/WinGdi.h"

class IWinControl;
class TWinContainer;
class TWinForm;

// Where a new control goes: the form that owns it and the control it sits on
// (null for a form itself), with that control's container side and window.
struct TWinPlace {
  TWinForm* Form = nullptr;
  IControl* Parent = nullptr;
  TWinContainer* Container = nullptr;
  HWND ParentWindow = nullptr;
};

// What a control's window procedure remembers between messages.
struct TWinInput {
  // A left press on a control without clicks of its own, to become a click
  // when released over it.
  bool Pressed = false;
  bool Hover = false;
  // The key whose character comes next (WM_KEYDOWN comes before its WM_CHAR).
  UINT LastKeyDown = 0;
  // The key whose release ends a blank press made from its character.
  UINT PendingRelease = 0;
};

class TWinControlCore {
 public:
  explicit TWinControlCore(TWinPlace APlace);
  // The window stays, without the control's hooks: it goes with its form's window.
  ~TWinControlCore();
  TWinControlCore(const TWinControlCore&) = delete;
  TWinControlCore& operator=(const TWinControlCore&) = delete;

  // Makes the control's child window on its parent: visible, with the form's
  // next control id, the events of ui/Controls.h and the parent's font.
  // ATakesFocus: the window takes the focus, so it has a tab stop to switch.
  HWND CreateChild(IWinControl& AControl, const wchar_t* AClass, DWORD AStyle, DWORD AExStyle, const std::string& AName,
                   bool ATakesFocus);
  // The same for a window made elsewhere (a form's top-level window); a new
  // window, not yet named.
  void Attach(IWinControl& AControl, HWND AWindow, const std::string& AName, bool ATakesFocus);
  // From the window procedure, as the window goes.
  void WindowDestroyed();
  // A new window of the same class, place, id, name and font in place of
  // the present one, for styles that a window takes only when it is made.
  HWND Recreate(DWORD AStyle, DWORD AExStyle);

  HWND Handle() const { return FWindow; }
  const TWinPlace& Place() const { return FPlace; }
  int Dpi() const;
  TWinInput& Input() { return FInput; }

  std::string Name() const { return FName; }
  TBounds Bounds() const;
  void SetBounds(const TBounds& ABounds);
  bool Visible() const;
  void SetVisible(bool AVisible);
  // A control without a font of its own has its parent's, as it is drawn.
  TFontSpec Font() const;
  bool HasOwnFont() const { return FFont.has_value(); }
  void SetFont(const TFontSpec& AFont);
  // Gives the window the font it draws with now, at its present DPI.
  void ApplyFont();
  HFONT FontHandle() const { return FFontHandle; }
  const std::string& SkinSection() const { return FSection; }
  void SetSkinSection(const std::string& ASection);
  TCursorKind Cursor() const { return FCursor; }
  void SetCursor(TCursorKind ACursor) { FCursor = ACursor; }
  void SetTabStop(bool ATabStop);
  void SetAlign(IControl& AControl, TAlign AAlign, const TMargins& AMargins);
  void SetFocus();
  bool Focused() const;
  void PostKeyDown(int AVirtualKey);
  // The window moved to a monitor of another DPI: bounds and font follow.
  void DpiChanged();

 private:
  TWinPlace FPlace;
  IWinControl* FControl = nullptr;
  HWND FWindow = nullptr;
  std::string FName;
  std::optional<TFontSpec> FFont;
  // Shared (SharedDesignFont), not owned; null until the window has a font.
  HFONT FFontHandle = nullptr;
  std::string FSection;
  TCursorKind FCursor = TCursorKind::crDefault;
  bool FTakesFocus = false;
  // The design bounds last set, which stand while the window is where they put it.
  std::optional<TBounds> FBounds;
  TWinInput FInput;
};
