// The label part shared by plain labels and web links, over a static control:
// plain text, sized to it unless told otherwise, "&" marking an accelerator
// unless told otherwise (SS_NOPREFIX), wrapped at words or not. Its text
// stands on its parent's colour. UI thread only.
#pragma once

#include <algorithm>
#include <string>

#include "platform/win32/WinText.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinDpi.h"

// The size of AText in the window's font: one line per line break, or
// wrapped at words within AWidth (device pixels). At least one line high.
SIZE MeasureLabelText(HWND AWindow, const std::wstring& AText, bool AWordWrap, bool AShowAccelChar, int AWidth);

template <class TInterface>
class TWinLabelBase : public TWinControl<TInterface> {
 public:
  std::string Caption() const override { return FCaption; }
  void SetCaption(const std::string& ACaption) override {
    FCaption = ACaption;
    SetWindowTextW(this->Window(), Utf8ToWide(ACaption).c_str());
    Update();
  }
  void SetAutoSize(bool AAutoSize) override {
    FAutoSize = AAutoSize;
    Update();
  }
  void SetWordWrap(bool AWordWrap) override {
    FWordWrap = AWordWrap;
    Update();
  }
  void SetShowAccelChar(bool AShow) override {
    FShowAccelChar = AShow;
    Update();
  }
  // A new font or skin: a label sized to its text takes the text's new size.
  void Restyle() override { Update(); }

 protected:
  // ATakesFocus: a tab stop that takes the keys, as a link does.
  TWinLabelBase(TWinPlace APlace, const std::string& AName, bool ATakesFocus = false)
      : TWinControl<TInterface>(APlace) {
    // SS_NOTIFY: a static control otherwise lets the mouse through to its parent.
    this->Make(L"STATIC", SS_NOTIFY | SS_LEFTNOWORDWRAP | (ATakesFocus ? WS_TABSTOP : 0), 0, AName, ATakesFocus);
  }

  // Where the static control draws the caption: from the top left of its
  // client area, as wide and high as the text, cut to the client area.
  RECT TextBox() const {
    HWND window = this->Window();
    RECT client{};
    if (!window) return client;
    GetClientRect(window, &client);
    const SIZE size = MeasureLabelText(window, Utf8ToWide(FCaption), FWordWrap, FShowAccelChar, client.right);
    return RECT{0, 0, std::min<LONG>(size.cx, client.right), std::min<LONG>(size.cy, client.bottom)};
  }

 private:
  void Update() {
    HWND window = this->Window();
    if (!window) return;
    const LONG_PTR present = GetWindowLongPtrW(window, GWL_STYLE);
    LONG_PTR style = present & ~static_cast<LONG_PTR>(SS_TYPEMASK | SS_NOPREFIX);
    style |= (FWordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | (FShowAccelChar ? 0 : SS_NOPREFIX);
    // Under Wine a style set is a round trip to the server and a check of the
    // display settings, even when nothing changes.
    if (style != present) SetWindowLongPtrW(window, GWL_STYLE, style);
    if (FAutoSize) {
      const TBounds bounds = this->Bounds();
      const int dpi = this->FCore.Dpi();
      const SIZE size =
          MeasureLabelText(window, Utf8ToWide(FCaption), FWordWrap, FShowAccelChar, ToDevice(bounds.Width, dpi));
      // A word-wrapped label keeps its width and takes the lines' height.
      this->SetBounds(
          {bounds.Left, bounds.Top, FWordWrap ? bounds.Width : ToDesign(size.cx, dpi), ToDesign(size.cy, dpi)});
    }
    InvalidateShown(window, TRUE);
  }
  std::string FCaption;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
};
