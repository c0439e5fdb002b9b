/*
 * Computes window positions in screen coordinates from the work area of a monitor, which leaves
 * out the taskbar. All functions get that area from WorkAreaOf; the two centring ones only move
 * the window, while KeepInsideWorkArea may also resize it. On a monitor left of or above the
 * primary one the coordinates are negative, so limits are taken from the area's edges, not from 0.
 */
#include "ui/win32/WinPlacement.h"

#include <algorithm>

namespace {

RECT WorkAreaOf(HWND AWindow) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromWindow(AWindow, MONITOR_DEFAULTTONEAREST), &monitor)) return monitor.rcWork;
  // Falls back to the whole primary screen when the monitor cannot be queried.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

void MoveTo(HWND AWindow, int ALeft, int ATop) {
  SetWindowPos(AWindow, nullptr, ALeft, ATop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CentreOnScreen(HWND AWindow) {
  const RECT area = WorkAreaOf(AWindow);
  RECT window;
  GetWindowRect(AWindow, &window);
  // One larger than the area keeps its caption on the screen.
  MoveTo(AWindow,
         std::max(area.left + ((area.right - area.left) - (window.right - window.left)) / 2, area.left),
         std::max(area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2, area.top));
}

void CentreOnWindow(HWND AWindow, HWND AMain) {
  RECT main, window;
  GetWindowRect(AMain, &main);
  GetWindowRect(AWindow, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  int left = main.left + ((main.right - main.left) - width) / 2;
  int top = main.top + ((main.bottom - main.top) - height) / 2;
  // Inside the work area, so that no taskbar covers its buttons; one larger
  // than the area keeps its caption on the screen.
  const RECT area = WorkAreaOf(AMain);
  // The order matters: the far edge is applied first, so the near edge wins. In an area from 0 to
  // 1920, a window 800 wide at 1500 moves to 1120; one 2000 wide would get -80 and ends at 0.
  left = std::max(std::min(left, static_cast<int>(area.right) - width), static_cast<int>(area.left));
  top = std::max(std::min(top, static_cast<int>(area.bottom) - height), static_cast<int>(area.top));
  MoveTo(AWindow, left, top);
}

void KeepInsideWorkArea(HWND AWindow) {
  const RECT area = WorkAreaOf(AWindow);
  RECT window;
  GetWindowRect(AWindow, &window);
  SIZE size{window.right - window.left, window.bottom - window.top};
  // The size is cut first, because the position below is worked out from the shrunk size.
  FitIntoWorkArea(AWindow, size);
  const int left = std::max(std::min(static_cast<int>(window.left), static_cast<int>(area.right - size.cx)),
                            static_cast<int>(area.left));
  const int top = std::max(std::min(static_cast<int>(window.top), static_cast<int>(area.bottom - size.cy)),
                           static_cast<int>(area.top));
  // A window that already fits is left alone and gets no needless move or size messages.
  if (left == window.left && top == window.top && size.cx == window.right - window.left &&
      size.cy == window.bottom - window.top)
    return;
  SetWindowPos(AWindow, nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only ever shrinks: 2000 x 500 in an area of 1920 x 1040 becomes 1920 x 500.
void FitIntoWorkArea(HWND AWindow, SIZE& ASize) {
  const RECT area = WorkAreaOf(AWindow);
  ASize.cx = std::min(ASize.cx, area.right - area.left);
  ASize.cy = std::min(ASize.cy, area.bottom - area.top);
}
