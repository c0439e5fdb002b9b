// The window side of every control of the Win32 backend (IWinControl: what its
// parent and its window procedure ask of it) and the IControl part over
// TWinControlCore that a concrete control adds its own interface to. UI thread only.
#pragma once

#include <windows.h>

#include "ui/win32/WinControlCore.h"

class TWinContainer;

class IWinControl {
 public:
  virtual IControl& Control() = 0;
  virtual TWinControlCore& Core() = 0;
  virtual HWND Window() const = 0;

  // A notification the parent got from this control's window (WM_COMMAND).
  virtual void Command(WORD /*ACode*/) {}
  // Owner-drawn controls draw here (WM_DRAWITEM); false when the control draws nothing of its own.
  virtual bool DrawItem(const DRAWITEMSTRUCT& /*AItem*/) { return false; }
  // WM_CTLCOLOR*: the brush of the control's background, null for the system's.
  // By default text stands on the parent's colour.
  virtual HBRUSH ControlColour(HDC ADC);
  // The skin, the skin section, the font or the DPI changed.
  virtual void Restyle();
  virtual void HoverChanged() {}
  // A button or check box: it clicks itself (BN_CLICKED) and acts on the blank key.
  virtual bool NativeClick() const { return false; }
  // A push button: Enter clicks it at once.
  virtual bool ClicksOnEnter() const { return false; }
  // It paints all of its area, so the background need not be erased first.
  virtual bool PaintsEverything() const { return false; }
  // A native control that lacks a mark of ours draws it over its own picture,
  // in its paint and in its print (WM_PRINTCLIENT), so a copy shows it too.
  virtual bool DrawsOverNative() const { return false; }
  virtual void DrawOverNative(HDC /*ADC*/) {}
  // The focus came or went, or the window's keyboard cues were shown or
  // hidden (WM_UPDATEUISTATE).
  virtual void FocusLookChanged() {}
  // Forms, page controls, pages and panels hold other controls.
  virtual TWinContainer* Container() { return nullptr; }
  // For containers: a message of the container's own before its default handling
  // (true when answered, with AResult), and each message after it.
  virtual bool ContainerMessage(UINT /*AMessage*/, WPARAM, LPARAM, LRESULT& /*AResult*/) { return false; }
  virtual void ContainerMessageHandled(UINT /*AMessage*/) {}

 protected:
  ~IWinControl() = default;
};

// The control behind a window of this backend, or null.
IWinControl* WinControlOf(HWND AWindow);
// The window behind a control of this backend, or null for any other control.
HWND WinHandleOf(const IControl* AControl);

template <class TInterface>
class TWinControl : public TInterface, public IWinControl {
 public:
  IControl& Control() override { return *this; }
  TWinControlCore& Core() override { return FCore; }
  HWND Window() const override { return FCore.Handle(); }

  std::string Name() const override { return FCore.Name(); }
  TBounds Bounds() const override { return FCore.Bounds(); }
  void SetBounds(const TBounds& ABounds) override { FCore.SetBounds(ABounds); }
  bool Visible() const override { return FCore.Visible(); }
  void SetVisible(bool AVisible) override { FCore.SetVisible(AVisible); }
  TFontSpec Font() const override { return FCore.Font(); }
  void SetFont(const TFontSpec& AFont) override { FCore.SetFont(AFont); }
  void SetSkinSection(const std::string& ASection) override { FCore.SetSkinSection(ASection); }
  void SetCursor(TCursorKind ACursor) override { FCore.SetCursor(ACursor); }
  void SetTabStop(bool ATabStop) override { FCore.SetTabStop(ATabStop); }
  // Owner-drawn controls always draw through an off-screen bitmap; native ones
  // draw as the system draws them.
  void SetDoubleBuffered(bool) override {}
  void SetAlign(TAlign AAlign, const TMargins& AMargins = {}) override { FCore.SetAlign(*this, AAlign, AMargins); }
  void SetFocus() override { FCore.SetFocus(); }
  bool Focused() const override { return FCore.Focused(); }
  void PostKeyDown(int AVirtualKey) override { FCore.PostKeyDown(AVirtualKey); }

 protected:
  explicit TWinControl(TWinPlace APlace) : FCore(std::move(APlace)) {}

  // The control's child window, made once the control itself is whole, so
  // that the window can reach it.
  HWND Make(const wchar_t* AClass, DWORD AStyle, DWORD AExStyle, const std::string& AName, bool ATakesFocus) {
    return FCore.CreateChild(*this, AClass, AStyle, AExStyle, AName, ATakesFocus);
  }

  TWinControlCore FCore;
};
