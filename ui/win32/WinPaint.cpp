/*
 * Gives controls an off-screen surface and the basic shapes and text to draw on it. A control
 * draws on DC() within Area(), and the end of the TBufferedPaint object puts the result on the
 * target, so the target DC must outlive it. The drawing functions take any DC and work the same
 * with or without the bitmap.
 */
#include "ui/win32/WinPaint.h"

TBufferedPaint::TBufferedPaint(HDC ATarget, const RECT& ARect)
    : FTarget(ATarget), FRect(ARect), FArea{0, 0, ARect.right - ARect.left, ARect.bottom - ARect.top} {
  if (FArea.right <= 0 || FArea.bottom <= 0) return;
  FDC = CreateCompatibleDC(ATarget);
  // Made from the target, not from FDC: a new memory DC holds a monochrome bitmap, and one
  // compatible with it would be monochrome too.
  FBitmap.reset(CreateCompatibleBitmap(ATarget, FArea.right, FArea.bottom));
  if (!FDC || !FBitmap) {
    // Without memory for a bitmap the control draws straight onto the target.
    if (FDC) DeleteDC(FDC);
    FDC = nullptr;
    // Drawing now goes to the target, so Area() must give the target's coordinates instead of ones
    // from 0,0.
    FArea = FRect;
    return;
  }
  FPrevious = SelectObject(FDC, FBitmap.get());
}

TBufferedPaint::~TBufferedPaint() {
  if (!FDC) return;
  BitBlt(FTarget, FRect.left, FRect.top, FArea.right, FArea.bottom, FDC, 0, 0, SRCCOPY);
  // FBitmap is destroyed after this body, and GDI does not delete a bitmap that is still selected
  // into a DC.
  SelectObject(FDC, FPrevious);
  DeleteDC(FDC);
}

void FillSolid(HDC ADC, const RECT& ARect, COLORREF AColour) {
  TGdi<HBRUSH> brush(CreateSolidBrush(AColour));
  FillRect(ADC, &ARect, brush.get());
}

void FillRounded(HDC ADC, const RECT& ARect, int ARadius, COLORREF AFill, std::optional<COLORREF> ABorder) {
  TGdi<HBRUSH> brush(CreateSolidBrush(AFill));
  // RoundRect always draws an outline, so without a border the pen takes the fill colour.
  TGdi<HPEN> pen(CreatePen(PS_SOLID, 1, ABorder.value_or(AFill)));
  TSelected selectedBrush(ADC, brush.get());
  TSelected selectedPen(ADC, pen.get());
  // RoundRect takes the corner ellipse's size, twice the radius.
  RoundRect(ADC, ARect.left, ARect.top, ARect.right, ARect.bottom, 2 * ARadius, 2 * ARadius);
}

void FillGradient(HDC ADC, const RECT& ARect, COLORREF ATop, COLORREF ABottom) {
  // TRIVERTEX channels have 16 bits, so each 8-bit value moves to the high byte: 0x80 becomes
  // 0x8000.
  TRIVERTEX vertices[2] = {
      {ARect.left, ARect.top, static_cast<COLOR16>(GetRValue(ATop) << 8), static_cast<COLOR16>(GetGValue(ATop) << 8),
       static_cast<COLOR16>(GetBValue(ATop) << 8), 0},
      {ARect.right, ARect.bottom, static_cast<COLOR16>(GetRValue(ABottom) << 8),
       static_cast<COLOR16>(GetGValue(ABottom) << 8), static_cast<COLOR16>(GetBValue(ABottom) << 8), 0}};
  GRADIENT_RECT rect{0, 1};
  if (!GradientFill(ADC, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V)) FillSolid(ADC, ARect, ABottom);
}

void DrawCentredText(HDC ADC, const RECT& ARect, const std::wstring& AText, HFONT AFont, COLORREF AColour,
                     bool ANoPrefix) {
  TSelected font(ADC, AFont);
  SetBkMode(ADC, TRANSPARENT);
  SetTextColor(ADC, AColour);
  RECT rect = ARect;
  DrawTextW(ADC, AText.c_str(), static_cast<int>(AText.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | (ANoPrefix ? DT_NOPREFIX : 0));
}

std::wstring WindowText(HWND AWindow) {
  // The length leaves out the terminating null, which GetWindowTextW needs room for; the resize
  // then cuts the string to the characters really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(AWindow)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(AWindow, text.data(), static_cast<int>(text.size()))));
  return text;
}
