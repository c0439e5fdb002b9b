// The container side of a form, page control, page or panel: its window
// class and procedure, which hand each child's notifications back to the
// child (WM_COMMAND, WM_DRAWITEM, WM_CTLCOLOR*), paint the background in the
// container's colour, and keep aligned children against its sides as it
// resizes: top ones stack downwards in the order they were aligned, bottom
// ones upwards, right ones leftwards, and a client one fills what is left;
// each keeps its margins, and hidden ones take no room. UI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "ui/Controls.h"
#include "ui/win32/WinGdi.h"

class IWinControl;

class TWinContainer {
 public:
  explicit TWinContainer(IWinControl& AOwner) : FOwner(AOwner) {}

  // The registered window classes: a top-level window and a child container.
  static const wchar_t* FormClass();
  static const wchar_t* ChildClass();

  // The colour behind the container's children: its skin section's, else its
  // parent's, else its own (SetColour), else the system's window colour.
  COLORREF Background() const;
  HBRUSH BackgroundBrush() const;
  void SetColour(std::optional<COLORREF> AColour);
  // The line the skin draws under the container (a page: under its page control), if any.
  std::optional<COLORREF> BottomLine() const;
  void PaintBackground(HDC ADC) const;

  // alNone releases the control; its bounds stay where they are.
  void Align(IControl& AControl, TAlign AAlign, const TMargins& AMargins);
  void Realign();
  // A child moved, resized, showed or hid.
  void ChildChanged(IControl& AControl);

 private:
  static LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam);
  LRESULT Handle(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam);

  struct TEntry {
    IControl* Control;
    TAlign Align;
    TMargins Margins;
  };
  IWinControl& FOwner;
  std::vector<TEntry> FEntries;
  bool FAligning = false;
  std::optional<COLORREF> FColour;
  mutable TGdi<HBRUSH> FBrush;
  mutable COLORREF FBrushColour = 0;
};
