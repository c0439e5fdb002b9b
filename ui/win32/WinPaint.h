// Drawing helpers of the owner-drawn controls: an off-screen bitmap that a
// control draws into and that is copied to the screen in one go, and the
// shapes the skin's controls are made of. UI thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/win32/WinGdi.h"

// Draws into a bitmap of ARect's size; the destructor copies it to ATarget.
class TBufferedPaint {
 public:
  TBufferedPaint(HDC ATarget, const RECT& ARect);
  ~TBufferedPaint();
  TBufferedPaint(const TBufferedPaint&) = delete;
  TBufferedPaint& operator=(const TBufferedPaint&) = delete;
  HDC DC() const { return FDC ? FDC : FTarget; }
  // The area in the bitmap's coordinates (from 0,0).
  RECT Area() const { return FArea; }

 private:
  HDC FTarget;
  RECT FRect;
  RECT FArea;
  HDC FDC = nullptr;
  TGdi<HBITMAP> FBitmap;
  HGDIOBJ FPrevious = nullptr;
};

void FillSolid(HDC ADC, const RECT& ARect, COLORREF AColour);
// A rectangle with rounded corners (radius in device pixels), filled and
// framed; no frame when ABorder is empty.
void FillRounded(HDC ADC, const RECT& ARect, int ARadius, COLORREF AFill, std::optional<COLORREF> ABorder);
// A vertical gradient from ATop to ABottom.
void FillGradient(HDC ADC, const RECT& ARect, COLORREF ATop, COLORREF ABottom);
// AText in AFont and AColour, centred in ARect on one line; "&" marks an
// accelerator as on native buttons unless ANoPrefix.
void DrawCentredText(HDC ADC, const RECT& ARect, const std::wstring& AText, HFONT AFont, COLORREF AColour,
                     bool ANoPrefix = false);
// The window's text.
std::wstring WindowText(HWND AWindow);
