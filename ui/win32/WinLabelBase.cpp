/*
 * Measures label text by letting DrawTextW calculate its rectangle without drawing, in the font
 * the window itself reports.
 */
#include "ui/win32/WinLabelBase.h"

#include <algorithm>

#include "ui/win32/WinGdi.h"

SIZE MeasureLabelText(HWND AWindow, const std::wstring& AText, bool AWordWrap, bool AShowAccelChar, int AWidth) {
  TWindowDC dc(AWindow);
  TSelected font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(AWindow, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.Get(), &metrics);
  // The flags the static control draws with.
  UINT flags = DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | (AShowAccelChar ? 0 : DT_NOPREFIX);
  // Unwrapped text starts from width 0, as DT_CALCRECT widens the rectangle to the longest line.
  RECT rect{0, 0, AWordWrap ? AWidth : 0, 0};
  if (AWordWrap) flags |= DT_WORDBREAK;
  if (!AText.empty()) DrawTextW(dc.Get(), AText.c_str(), static_cast<int>(AText.size()), &rect, flags);
  // Empty text skips DrawTextW and gets its height from tmHeight.
  return SIZE{rect.right - rect.left, std::max<LONG>(rect.bottom - rect.top, metrics.tmHeight)};
}
