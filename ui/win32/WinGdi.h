// Owned GDI objects and a window's device context, released when they go.
// Any thread for objects; a window's context on the window's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

struct TGdiDeleter {
  void operator()(HGDIOBJ AObject) const {
    if (AObject) DeleteObject(AObject);
  }
};
template <class THandle>
using TGdi = std::unique_ptr<std::remove_pointer_t<THandle>, TGdiDeleter>;

// GetDC / ReleaseDC.
class TWindowDC {
 public:
  explicit TWindowDC(HWND AWindow) : FWindow(AWindow), FDC(GetDC(AWindow)) {}
  ~TWindowDC() {
    if (FDC) ReleaseDC(FWindow, FDC);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Get() const { return FDC; }

 private:
  HWND FWindow;
  HDC FDC;
};

// Selects an object into a context and puts the previous one back.
class TSelected {
 public:
  TSelected(HDC ADC, HGDIOBJ AObject) : FDC(ADC), FPrevious(AObject ? SelectObject(ADC, AObject) : nullptr) {}
  ~TSelected() {
    if (FPrevious) SelectObject(FDC, FPrevious);
  }
  TSelected(const TSelected&) = delete;
  TSelected& operator=(const TSelected&) = delete;

 private:
  HDC FDC;
  HGDIOBJ FPrevious;
};

// Marks a window for repainting, if it is on screen: one that is not is
// painted whole when it shows, and under Wine each invalidation is a round
// trip to the server, dozens of them while a form is built.
inline void InvalidateShown(HWND AWindow, BOOL AErase) {
  if (AWindow && IsWindowVisible(AWindow)) InvalidateRect(AWindow, nullptr, AErase);
}
