/*
 * Setters store a value and pass through Update, which clamps the progress and asks for a repaint;
 * drawing waits until the owner-draw request reaches DrawItem. That paints from back to front:
 * surround, frame, bar, then the string from Text(). The skin is queried anew at each paint, so no
 * colour is kept here.
 */
#include "ui/win32/WinGauge.h"

#include <algorithm>
#include <cstdint>

#include "platform/win32/WinText.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinPaint.h"
#include "ui/win32/WinSkin.h"

TWinGauge::TWinGauge(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(L"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0, AName, false);
}

void TWinGauge::SetMaxValue(int AMaxValue) {
  FMaxValue = AMaxValue;
  Update();
}

void TWinGauge::SetProgress(int AProgress) {
  FProgress = AProgress;
  Update();
}

void TWinGauge::SetSuffix(const std::string& ASuffix) {
  FSuffix = ASuffix;
  Update();
}

void TWinGauge::SetTextColorBlack() {
  FTextBlack = true;
  Update();
}

// The clamp runs for a new maximum too: with progress 80, lowering the maximum to 50 leaves 50,
// and raising it again does not bring 80 back. The inner max keeps the upper bound from falling
// below the lower one, which std::clamp requires.
void TWinGauge::Update() {
  FProgress = std::clamp(FProgress, 0, std::max(FMaxValue, 0));
  InvalidateShown(Window(), FALSE);
}

// Rounds down: 199 of 200 reads 99, and 100 appears only at the maximum.
std::string TWinGauge::Text() const {
  const std::int64_t percent = FMaxValue > 0 ? std::int64_t{FProgress} * 100 / FMaxValue : 0;
  return std::to_string(percent) + FSuffix;
}

bool TWinGauge::DrawItem(const DRAWITEMSTRUCT& AItem) {
  const TSkinQuery gauge{FCore.SkinSection(), FCore.Name(), {}, {}};
  const TSkinQuery chunk{FCore.SkinSection(), FCore.Name(), "chunk", {}};
  const bool skinned = TWinSkin::Styles(FCore.SkinSection());
  const int dpi = FCore.Dpi();

  TBufferedPaint paint(AItem.hDC, AItem.rcItem);
  HDC dc = paint.DC();
  const RECT area = paint.Area();
  RECT bar = area;
  if (skinned) {
    const TWinContainer* parent = FCore.Place().Container;
    FillSolid(dc, area, parent ? parent->Background() : GetSysColor(COLOR_BTNFACE));
    FillRounded(dc, area, ToDevice(5, dpi), TWinSkin::Background(gauge).value_or(GetSysColor(COLOR_WINDOW)),
                TWinSkin::Border(gauge));
    InflateRect(&bar, -ToDevice(2, dpi), -ToDevice(2, dpi));
  } else {
    FillSolid(dc, area, GetSysColor(COLOR_WINDOW));
    RECT edge = area;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    InflateRect(&bar, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  }
  if (FMaxValue > 0 && FProgress > 0 && bar.right > bar.left) {
    // Widened to 64 bits before multiplying. Progress 30 of 120 over 200 pixels fills 50.
    bar.right = bar.left + static_cast<LONG>(std::int64_t{bar.right - bar.left} * FProgress / FMaxValue);
    const std::vector<TSkinColour> stops =
        skinned ? TWinSkin::Sheet().Colours(chunk, {"background-color", "background"}) : std::vector<TSkinColour>{};
    // Of three or more stops only the outer two count.
    if (stops.size() >= 2)
      FillGradient(dc, bar, ToColorRef(stops.front()), ToColorRef(stops.back()));
    else
      FillSolid(dc, bar, stops.empty() ? GetSysColor(COLOR_HIGHLIGHT) : ToColorRef(stops.front()));
  }
  const COLORREF text = FTextBlack ? RGB(0, 0, 0) : TWinSkin::Text(gauge).value_or(GetSysColor(COLOR_WINDOWTEXT));
  DrawCentredText(dc, area, Utf8ToWide(Text()), FCore.FontHandle(), text, true);
  return true;
}
