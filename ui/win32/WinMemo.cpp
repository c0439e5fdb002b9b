/*
 * Wraps a multiline edit control that holds the text itself; only the flags that shape its window
 * style are kept here. Style() turns them into that style, both for the first window and for each
 * one Remake puts in its place.
 */
#include "ui/win32/WinMemo.h"

#include "platform/win32/WinText.h"
#include "ui/win32/WinPaint.h"

namespace {

// An edit control breaks lines only at CR LF, so a lone CR or LF becomes a pair and an existing
// pair stays one break: "a\nb\r\nc" gives three lines.
std::string WithCrLf(const std::string& AText) {
  std::string result;
  result.reserve(AText.size() + AText.size() / 16);
  for (std::size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' || c == '\n') {
      result += "\r\n";
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

TWinMemo::TWinMemo(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(L"EDIT", Style(), WS_EX_CLIENTEDGE, AName, true);
  // The agreement texts are longer than an edit control's default 32 K limit for typing.
  SendMessageW(Window(), EM_SETLIMITTEXT, 0, 0);
}

DWORD TWinMemo::Style() const {
  DWORD style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | (FReadOnly ? ES_READONLY : 0);
  // A multiline edit wraps when it lacks ES_AUTOHSCROLL, so that flag is what turns wrapping off.
  if (!FWordWrap) style |= ES_AUTOHSCROLL | (FVerticalOnly ? 0 : WS_HSCROLL);
  if (FVerticalOnly) style |= WS_VSCROLL;
  return style;
}

std::string TWinMemo::Text() const { return WideToUtf8(WindowText(Window())); }

void TWinMemo::SetText(const std::string& AText) { SetWindowTextW(Window(), Utf8ToWide(WithCrLf(AText)).c_str()); }

void TWinMemo::SetReadOnly(bool AReadOnly) {
  FReadOnly = AReadOnly;
  // Changed on the live window; the flag is kept so that a later Remake preserves it.
  SendMessageW(Window(), EM_SETREADONLY, AReadOnly ? TRUE : FALSE, 0);
}

void TWinMemo::SetWordWrap(bool AWordWrap) {
  if (AWordWrap == FWordWrap) return;
  FWordWrap = AWordWrap;
  Remake();
}

void TWinMemo::SetVerticalScrollBarOnly() {
  if (FVerticalOnly) return;
  FVerticalOnly = true;
  Remake();
}

// Wrapping and scroll bars are settled at creation, hence a new window. The text is read before
// the old one goes, and the limit is lifted again before the text returns.
void TWinMemo::Remake() {
  const std::wstring text = WindowText(Window());
  HWND window = FCore.Recreate(Style(), WS_EX_CLIENTEDGE);
  SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextW(window, text.c_str());
}

HBRUSH TWinMemo::ControlColour(HDC ADC) {
  SetTextColor(ADC, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(ADC, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}
