/*
 * Keeps a check box working in two modes that store the checked state in different places. Drawn
 * by the system, the window holds it and toggles itself; owner-drawn, FChecked holds it and
 * Command toggles it. Restyle switches modes and carries the state across. DrawItem paints the
 * indicator, tick, caption and focus rectangle from FChecked and the skin.
 */
#include "ui/win32/WinCheckBox.h"

#include <algorithm>

#include "platform/win32/WinText.h"
#include "ui/EventHandler.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinPaint.h"
#include "ui/win32/WinSkin.h"

TWinCheckBox::TWinCheckBox(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, AName, true);
}

bool TWinCheckBox::Checked() const {
  if (FOwnerDrawn) return FChecked;
  return SendMessageW(Window(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TWinCheckBox::SetChecked(bool AChecked) {
  // A native click does not update this copy, so in native mode Checked asks the window instead.
  FChecked = AChecked;
  if (FOwnerDrawn)
    InvalidateShown(Window(), FALSE);
  else
    SendMessageW(Window(), BM_SETCHECK, AChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TWinCheckBox::SetCaption(const std::string& ACaption) {
  FCaption = ACaption;
  SetWindowTextW(Window(), Utf8ToWide(ACaption).c_str());
}

void TWinCheckBox::Command(WORD ACode) {
  if (ACode != BN_CLICKED) return;
  // An owner-drawn button does not check itself.
  if (FOwnerDrawn) SetChecked(!FChecked);
  // Runs after the toggle, so the handler reads the new state from Checked().
  RunEventHandler(OnClick);
}

void TWinCheckBox::Restyle() {
  const bool ownerDrawn = TWinSkin::Styles(FCore.SkinSection());
  if (ownerDrawn != FOwnerDrawn) {
    // Read before FOwnerDrawn changes, because Checked picks its source by that flag; SetChecked
    // below then writes to the new one.
    const bool checked = Checked();
    FOwnerDrawn = ownerDrawn;
    SendMessageW(Window(), BM_SETSTYLE, ownerDrawn ? BS_OWNERDRAW : BS_AUTOCHECKBOX, TRUE);
    SetChecked(checked);
  }
  InvalidateShown(Window(), TRUE);
}

void TWinCheckBox::HoverChanged() {
  if (FOwnerDrawn) InvalidateShown(Window(), FALSE);
}

bool TWinCheckBox::DrawItem(const DRAWITEMSTRUCT& AItem) {
  TSkinQuery query{FCore.SkinSection(), FCore.Name(), "indicator", {}};
  if (AItem.itemState & ODS_DISABLED) query.States.insert("disabled");
  if (FChecked) query.States.insert("checked");
  if (FCore.Input().Hover) query.States.insert("hover");

  TBufferedPaint paint(AItem.hDC, AItem.rcItem);
  HDC dc = paint.DC();
  const RECT area = paint.Area();
  const TWinContainer* parent = FCore.Place().Container;
  FillSolid(dc, area, parent ? parent->Background() : GetSysColor(COLOR_BTNFACE));

  const int dpi = FCore.Dpi();
  const int side = ToDevice(14, dpi);
  // Centred vertically: in an area 24 high, a box of 14 starts 5 below the top.
  const int top = area.top + ((area.bottom - area.top) - side) / 2;
  const RECT box{area.left + ToDevice(1, dpi), top, area.left + ToDevice(1, dpi) + side, top + side};
  FillRounded(dc, box, ToDevice(3, dpi), TWinSkin::Background(query).value_or(GetSysColor(COLOR_WINDOW)),
              TWinSkin::Border(query).value_or(GetSysColor(COLOR_WINDOWTEXT)));
  if (FChecked) {
    // A white tick, as the skin's picture of it shows.
    TGdi<HPEN> pen(CreatePen(PS_SOLID, std::max(2, ToDevice(2, dpi)), RGB(255, 255, 255)));
    TSelected selected(dc, pen.get());
    // The points lie on a 14-unit grid scaled to the box: with side 28 they are (6, 14), (12, 20)
    // and (22, 8) from its corner.
    const POINT tick[3] = {{box.left + side * 3 / 14, box.top + side * 7 / 14},
                           {box.left + side * 6 / 14, box.top + side * 10 / 14},
                           {box.left + side * 11 / 14, box.top + side * 4 / 14}};
    Polyline(dc, tick, 3);
  }
  RECT caption = area;
  caption.left = box.right + ToDevice(6, dpi);
  // No part and no states, so the caption's colour stays the same when hovered, checked or
  // disabled.
  const TSkinQuery text{FCore.SkinSection(), FCore.Name(), {}, {}};
  if (!FCaption.empty()) {
    TSelected font(dc, FCore.FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TWinSkin::Text(text).value_or(GetSysColor(COLOR_WINDOWTEXT)));
    const std::wstring wide = Utf8ToWide(FCaption);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  if ((AItem.itemState & ODS_FOCUS) && !(AItem.itemState & ODS_NOFOCUSRECT)) {
    // Without a caption the rectangle goes round the indicator, so the focus still shows.
    RECT focus = FCaption.empty() ? box : caption;
    InflateRect(&focus, 1, 1);
    DrawFocusRect(dc, &focus);
  }
  return true;
}
