/*
 * Wraps the system's push button and switches it between system drawing and its own. Restyle asks
 * the skin whether the button's section is styled and records the answer in FOwnerDrawn, which
 * decides whether hover changes repaint it. The parent container passes clicks to Command and
 * paint requests to DrawItem, which builds a skin query from the button's state and uses system
 * colours for a face or text the skin leaves out.
 */
#include "ui/win32/WinButton.h"

#include "platform/win32/WinText.h"
#include "ui/EventHandler.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinPaint.h"
#include "ui/win32/WinSkin.h"

TWinButton::TWinButton(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, AName, true);
}

void TWinButton::SetCaption(const std::string& ACaption) {
  FCaption = ACaption;
  SetWindowTextW(Window(), Utf8ToWide(ACaption).c_str());
}

void TWinButton::Command(WORD ACode) {
  if (ACode == BN_CLICKED) RunEventHandler(OnClick);
}

void TWinButton::Restyle() {
  const bool ownerDrawn = TWinSkin::Styles(FCore.SkinSection());
  if (ownerDrawn != FOwnerDrawn) {
    FOwnerDrawn = ownerDrawn;
    SendMessageW(Window(), BM_SETSTYLE, ownerDrawn ? BS_OWNERDRAW : BS_PUSHBUTTON, TRUE);
  }
  // Needed even when the mode stays the same, since the skin's colours may have changed.
  InvalidateShown(Window(), TRUE);
}

void TWinButton::HoverChanged() {
  if (FOwnerDrawn) InvalidateShown(Window(), FALSE);
}

bool TWinButton::DrawItem(const DRAWITEMSTRUCT& AItem) {
  TSkinQuery query{FCore.SkinSection(), FCore.Name(), {}, {}};
  // One of these at most, the strongest first: a disabled button under the mouse queries as
  // disabled, not hover. Focus is added to whichever applies.
  if (AItem.itemState & ODS_DISABLED)
    query.States.insert("disabled");
  else if (AItem.itemState & ODS_SELECTED)
    query.States.insert("pressed");
  else if (FCore.Input().Hover)
    query.States.insert("hover");
  if (AItem.itemState & ODS_FOCUS) query.States.insert("focus");

  TBufferedPaint paint(AItem.hDC, AItem.rcItem);
  HDC dc = paint.DC();
  const RECT area = paint.Area();
  // The corners outside the rounded face show the parent.
  const TWinContainer* parent = FCore.Place().Container;
  FillSolid(dc, area, parent ? parent->Background() : GetSysColor(COLOR_BTNFACE));
  const COLORREF face = TWinSkin::Background(query).value_or(GetSysColor(COLOR_BTNFACE));
  FillRounded(dc, area, ToDevice(5, FCore.Dpi()), face, TWinSkin::Border(query));
  DrawCentredText(dc, area, Utf8ToWide(FCaption), FCore.FontHandle(),
                  TWinSkin::Text(query).value_or(GetSysColor(COLOR_BTNTEXT)));
  return true;
}
