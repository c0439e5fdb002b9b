/*
 * Shows one hint by driving a tooltip window by hand instead of letting the mouse trigger it. Show
 * takes down the current hint, makes the window if there is none, hands it the text and a screen
 * position, and then activates it. Hide only deactivates, so the same window serves the next hint.
 * The window belongs to the form's window and can vanish with it, so Make and Hide test the handle
 * with IsWindow.
 */
#include "ui/win32/WinBalloonHint.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "platform/win32/WinText.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinSkin.h"

namespace {

// The tooltip finds its tool by owner window and id together, so each message has to carry the
// same pair that TTM_ADDTOOLW registered.
TOOLINFOW Tool(HWND AOwner) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = AOwner;
  tool.uId = 1;
  return tool;
}

}  // namespace

TWinBalloonHint::~TWinBalloonHint() {
  if (FWindow && IsWindow(FWindow)) DestroyWindow(FWindow);
}

bool TWinBalloonHint::Make() {
  if (FWindow && IsWindow(FWindow)) return true;
  HWND owner = FForm.Window();
  FWindow =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0,
                      0, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!FWindow) return false;
  TOOLINFOW tool = Tool(owner);
  tool.lpszText = const_cast<LPWSTR>(L"");
  SendMessageW(FWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Long texts wrap instead of running off the screen.
  SendMessageW(FWindow, TTM_SETMAXTIPWIDTH, 0, ToDevice(320, DpiOf(owner)));
  Restyle();
  return true;
}

void TWinBalloonHint::Restyle() {
  if (!FWindow) return;
  const TSkinQuery hint{"HINT", {}, {}, {}};
  const auto background = TWinSkin::Background(hint);
  const auto text = TWinSkin::Text(hint);
  // A themed tooltip draws in the theme's colours only.
  SetWindowTheme(FWindow, background || text ? L"" : nullptr, background || text ? L"" : nullptr);
  SendMessageW(FWindow, TTM_SETTIPBKCOLOR, background.value_or(GetSysColor(COLOR_INFOBK)), 0);
  SendMessageW(FWindow, TTM_SETTIPTEXTCOLOR, text.value_or(GetSysColor(COLOR_INFOTEXT)), 0);
}

void TWinBalloonHint::Show(IControl* AAt, const std::string& AText) {
  Hide();
  // On failure nothing is shown and Text() keeps the earlier text.
  if (!Make()) return;
  HWND owner = FForm.Window();
  HWND at = WinHandleOf(AAt);
  if (!at) at = owner;
  FText = AText;
  const std::wstring text = Utf8ToWide(AText);
  TOOLINFOW tool = Tool(owner);
  tool.lpszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(FWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  RECT rect;
  GetWindowRect(at, &rect);
  // Screen coordinates: a control from x 100 to 300 with its bottom at 50 puts the stem at (200,
  // 50).
  SendMessageW(FWindow, TTM_TRACKPOSITION, 0, MAKELPARAM((rect.left + rect.right) / 2, rect.bottom));
  SendMessageW(FWindow, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  FShowing = true;
}

void TWinBalloonHint::Hide() {
  if (!FShowing) return;
  FShowing = false;
  if (!FWindow || !IsWindow(FWindow)) return;
  TOOLINFOW tool = Tool(FForm.Window());
  SendMessageW(FWindow, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

// The flag alone would still be true after the window vanished with its owner.
bool TWinBalloonHint::Showing() const { return FShowing && FWindow && IsWindowVisible(FWindow); }
