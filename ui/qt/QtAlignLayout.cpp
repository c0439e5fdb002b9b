/*
 * Lays controls out by cutting strips off the parent's rectangle. Align records a control's side
 * and margins, Realign places the visible entries, and the event filter runs it again when the
 * parent or an aligned control changes. Each placement also realigns the layout inside that
 * control, so a change travels down the tree.
 */
#include "ui/qt/QtAlignLayout.h"

#include <QEvent>
#include <algorithm>

TQtAlignLayout::TQtAlignLayout(QWidget* AParent) : QObject(AParent), FParent(AParent) {
  AParent->installEventFilter(this);
}

TQtAlignLayout* TQtAlignLayout::Find(QWidget* AParent) {
  return AParent->findChild<TQtAlignLayout*>(QString(), Qt::FindDirectChildrenOnly);
}

TQtAlignLayout& TQtAlignLayout::Of(QWidget* AParent) {
  if (auto* layout = Find(AParent)) return *layout;
  return *new TQtAlignLayout(AParent);
}

void TQtAlignLayout::Align(QWidget* AControl, TAlign AAlign, const TMargins& AMargins) {
  // A known control keeps its place in the list, and so its stacking order, when its side or
  // margins change; only alNone followed by a new Align moves it to the end.
  const auto entry = std::find_if(FEntries.begin(), FEntries.end(),
                                  [AControl](const TEntry& AEntry) { return AEntry.Control == AControl; });
  if (entry != FEntries.end()) {
    if (AAlign == TAlign::alNone) {
      AControl->removeEventFilter(this);
      FEntries.erase(entry);
    } else {
      entry->Align = AAlign;
      entry->Margins = AMargins;
    }
  } else if (AAlign != TAlign::alNone) {
    FEntries.push_back({AControl, AAlign, AMargins});
    AControl->installEventFilter(this);
  }
  Realign();
}

void TQtAlignLayout::RealignChildrenOf(QWidget* AParent) {
  if (auto* layout = Find(AParent)) layout->Realign();
}

void TQtAlignLayout::Realign() {
  // Placing a control sends resize and move events back through eventFilter; without this guard
  // they would start a nested pass over half-updated sides.
  if (FAligning) return;
  FAligning = true;
  // The space still free. In a 400 by 300 parent with margins of 3, a top control 20 high gets (3,
  // 3, 394, 20) and top becomes 26; a bottom one 30 high sits at y 267 and bottom becomes 264; the
  // client gets (3, 29, 394, 232).
  int left = 0, top = 0, right = FParent->width(), bottom = FParent->height();
  const auto place = [](QWidget* AControl, int ALeft, int ATop, int AWidth, int AHeight) {
    AControl->setGeometry(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
    // A hidden window sends no resize events, yet its controls must follow now.
    RealignChildrenOf(AControl);
  };
  // Sides first, in the order a Windows parent aligns them; the client control last.
  for (TAlign side : {TAlign::alTop, TAlign::alBottom, TAlign::alRight, TAlign::alClient}) {
    for (const TEntry& entry : FEntries) {
      QWidget* control = entry.Control;
      // A destroyed control leaves a null entry, skipped here. isVisibleTo ignores whether the
      // parent itself shows, so a window can be laid out before it appears.
      if (!control || entry.Align != side || !control->isVisibleTo(FParent)) continue;
      const TMargins& m = entry.Margins;
      const int width = control->width(), height = control->height();
      switch (side) {
        case TAlign::alTop:
          place(control, left + m.Left, top + m.Top, right - left - m.Left - m.Right, height);
          top += m.Top + height + m.Bottom;
          break;
        case TAlign::alBottom:
          place(control, left + m.Left, bottom - m.Bottom - height, right - left - m.Left - m.Right, height);
          bottom -= m.Top + height + m.Bottom;
          break;
        case TAlign::alRight:
          place(control, right - m.Right - width, top + m.Top, width, bottom - top - m.Top - m.Bottom);
          right -= m.Left + width + m.Right;
          break;
        // The client control takes nothing off the free space, so two of them would overlap.
        default:
          place(control, left + m.Left, top + m.Top, right - left - m.Left - m.Right, bottom - top - m.Top - m.Bottom);
          break;
      }
    }
  }
  FAligning = false;
}

bool TQtAlignLayout::eventFilter(QObject* AWatched, QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      Realign();
      break;
    case QEvent::Move:
      // A control moved away from its side goes back there.
      if (AWatched != FParent) Realign();
      break;
    default:
      break;
  }
  return false;
}
