/*
 * Finds the DPI that applies to a window and uses it to turn whole rectangles from design pixels
 * to device pixels and back, by way of the single-value conversions in the header. The calls that
 * Windows 7 and 8 lack are looked up at run time, and each has a fallback.
 */
#include "ui/win32/WinDpi.h"

namespace {

// Looked up once: Windows 7 and 8 lack these calls.
template <class TFunction>
TFunction User32Function(const char* AName) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(user32, AName))) : nullptr;
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  // Without a screen DC, or with a DPI of zero, the design DPI stands in, so ToDesign does not
  // divide by zero.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int DpiOf(HWND AWindow) {
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (getDpiForWindow && AWindow) {
    const UINT dpi = getDpiForWindow(AWindow);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

RECT ToDevice(const TBounds& ABounds, int ADpi) {
  // Width and height are scaled by themselves, not as edges: at 144 dpi Left 11 and Width 11 give
  // 17 and 17, so right is 34.
  const int left = ToDevice(ABounds.Left, ADpi);
  const int top = ToDevice(ABounds.Top, ADpi);
  return RECT{left, top, left + ToDevice(ABounds.Width, ADpi), top + ToDevice(ABounds.Height, ADpi)};
}

TBounds ToDesign(const RECT& ARect, int ADpi) {
  return TBounds{ToDesign(ARect.left, ADpi), ToDesign(ARect.top, ADpi), ToDesign(ARect.right - ARect.left, ADpi),
                 ToDesign(ARect.bottom - ARect.top, ADpi)};
}

void AdjustWindowRectForDpi(RECT& ARect, DWORD AStyle, DWORD AExStyle, int ADpi) {
  static const auto adjustForDpi = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  if (adjustForDpi && adjustForDpi(&ARect, AStyle, FALSE, AExStyle, static_cast<UINT>(ADpi))) return;
  AdjustWindowRectEx(&ARect, AStyle, FALSE, AExStyle);
}
