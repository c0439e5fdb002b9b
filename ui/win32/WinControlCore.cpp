#include "ui/win32/WinControlCore.h"

#include <stdexcept>

#include "platform/win32/WinText.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinControlEvents.h"
#include "ui/win32/WinControlName.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinFont.h"
#include "ui/win32/WinForm.h"

IWinControl* WinControlOf(HWND AWindow) { return AWindow ? SubclassedControlOf(AWindow) : nullptr; }

HWND WinHandleOf(const IControl* AControl) {
  const auto* control = dynamic_cast<const IWinControl*>(AControl);
  return control ? control->Window() : nullptr;
}

TWinControlCore::TWinControlCore(TWinPlace APlace) : FPlace(APlace) {}

TWinControlCore::~TWinControlCore() {
  if (!FWindow) return;
  UninstallControlEvents(FWindow);
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  WindowDestroyed();
}

HWND TWinControlCore::CreateChild(IWinControl& AControl, const wchar_t* AClass, DWORD AStyle, DWORD AExStyle,
                                  const std::string& AName, bool ATakesFocus) {
  const int id = FPlace.Form ? FPlace.Form->NextControlId() : 0;
  HWND window = CreateWindowExW(AExStyle, AClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | AStyle, 0, 0, 0, 0,
                                FPlace.ParentWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), &AControl);
  if (!window) throw std::runtime_error("The window of control " + AName + " cannot be created");
  Attach(AControl, window, AName, ATakesFocus);
  return window;
}

void TWinControlCore::Attach(IWinControl& AControl, HWND AWindow, const std::string& AName, bool ATakesFocus) {
  FControl = &AControl;
  FWindow = AWindow;
  FName = AName;
  FTakesFocus = ATakesFocus;
  SetControlName(AWindow, AName);
  InstallControlEvents(AControl);
  // A new window (a made-again one too) starts with the system's font.
  FFontHandle = nullptr;
  ApplyFont();
}

void TWinControlCore::WindowDestroyed() {
  ClearControlName(FWindow);
  ForgetSubclassedControl(FWindow);
  FWindow = nullptr;
}

HWND TWinControlCore::Recreate(DWORD AStyle, DWORD AExStyle) {
  HWND old = FWindow;
  if (!old || !FControl) return old;
  wchar_t className[64];
  GetClassNameW(old, className, 64);
  const int id = GetDlgCtrlID(old);
  const LONG_PTR visible = GetWindowLongPtrW(old, GWL_STYLE) & WS_VISIBLE;
  const TBounds bounds = Bounds();
  UninstallControlEvents(old);
  WindowDestroyed();
  HWND window = CreateWindowExW(AExStyle, className, L"", WS_CHILD | WS_CLIPSIBLINGS | visible | AStyle, 0, 0, 0, 0,
                                GetParent(old), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleW(nullptr), FControl);
  if (!window) {
    DestroyWindow(old);
    throw std::runtime_error("The window of control " + FName + " cannot be made again");
  }
  // Where the old one stood in the tab order.
  SetWindowPos(window, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(old);
  Attach(*FControl, window, FName, FTakesFocus);
  FBounds.reset();
  SetBounds(bounds);
  return window;
}

int TWinControlCore::Dpi() const { return DpiOf(FWindow); }

TBounds TWinControlCore::Bounds() const {
  if (!FWindow) return {};
  RECT rect;
  GetWindowRect(FWindow, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(FWindow), reinterpret_cast<POINT*>(&rect), 2);
  const int dpi = Dpi();
  if (FBounds) {
    const RECT set = ToDevice(*FBounds, dpi);
    if (EqualRect(&set, &rect)) return *FBounds;
  }
  return ToDesign(rect, dpi);
}

void TWinControlCore::SetBounds(const TBounds& ABounds) {
  if (!FWindow) return;
  FBounds = ABounds;
  const RECT rect = ToDevice(ABounds, Dpi());
  // Labels sized to their text and realigning parents set the same bounds
  // again and again while a form is built; under Wine every move costs
  // several round trips to the server, so one that changes nothing is not made.
  RECT now;
  GetWindowRect(FWindow, &now);
  MapWindowPoints(HWND_DESKTOP, GetParent(FWindow), reinterpret_cast<POINT*>(&now), 2);
  if (EqualRect(&now, &rect)) return;
  SetWindowPos(FWindow, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWinControlCore::Visible() const { return FWindow && (GetWindowLongPtrW(FWindow, GWL_STYLE) & WS_VISIBLE); }

void TWinControlCore::SetVisible(bool AVisible) {
  if (!FWindow) return;
  ShowWindow(FWindow, AVisible ? SW_SHOWNA : SW_HIDE);
  // Under a hidden parent the window only changes its style, without the
  // position messages that realign its neighbours: they are told here.
  if (FPlace.Container && FControl) FPlace.Container->ChildChanged(FControl->Control());
}

TFontSpec TWinControlCore::Font() const {
  if (FFont) return *FFont;
  if (FPlace.Parent) return FPlace.Parent->Font();
  return {};
}

void TWinControlCore::SetFont(const TFontSpec& AFont) {
  FFont = AFont;
  ApplyFont();
  // Controls that have no font of their own draw with this one now.
  if (FPlace.Form) FPlace.Form->ApplyInheritedFonts();
}

void TWinControlCore::ApplyFont() {
  if (!FWindow) return;
  HFONT font = SharedDesignFont(Font(), Dpi());
  // A font set on one control is offered again to every control that
  // inherits; those whose font stays the same have nothing to redraw.
  if (font && font == FFontHandle) return;
  SendMessageW(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  FFontHandle = font;
  if (FControl) FControl->Restyle();
}

void TWinControlCore::SetSkinSection(const std::string& ASection) {
  FSection = ASection;
  if (FControl) FControl->Restyle();
}

void TWinControlCore::SetTabStop(bool ATabStop) {
  // A control that never takes the focus has no tab stop to switch; one out
  // of the tab order still takes the focus when clicked.
  if (!FWindow || !FTakesFocus) return;
  LONG_PTR style = GetWindowLongPtrW(FWindow, GWL_STYLE);
  style = ATabStop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  SetWindowLongPtrW(FWindow, GWL_STYLE, style);
}

void TWinControlCore::SetAlign(IControl& AControl, TAlign AAlign, const TMargins& AMargins) {
  if (FPlace.Container) FPlace.Container->Align(AControl, AAlign, AMargins);
}

void TWinControlCore::SetFocus() {
  if (FWindow) ::SetFocus(FWindow);
}

bool TWinControlCore::Focused() const { return FWindow && GetFocus() == FWindow; }

void TWinControlCore::PostKeyDown(int AVirtualKey) {
  if (!FWindow) return;
  // A key's first press: repeat count 1 and the key's scan code, as the keyboard would send it.
  const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(AVirtualKey), MAPVK_VK_TO_VSC);
  PostMessageW(FWindow, WM_KEYDOWN, static_cast<WPARAM>(AVirtualKey), static_cast<LPARAM>(1 | (scanCode << 16)));
}

void TWinControlCore::DpiChanged() {
  if (FBounds) SetBounds(*FBounds);
  ApplyFont();
}
