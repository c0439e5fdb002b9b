// Keeps aligned controls against the sides of their parent as it resizes, as
// the Win32 edition's parent does: top controls stack downwards in the order
// they were aligned, bottom ones upwards, right ones leftwards, and a client
// control fills what is left; each keeps its margins, hidden ones take no
// room. One per parent widget, owned by it. UI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "ui/Controls.h"

class TQtAlignLayout : public QObject {
  Q_OBJECT  // found among its parent's children by type
      public :
      // The parent's layout, made on first use.
      static TQtAlignLayout&
      Of(QWidget* AParent);

  // Realigns the controls aligned in AParent and, in turn, in theirs; the
  // bounds of a window or control changed in code come through here.
  static void RealignChildrenOf(QWidget* AParent);

  // alNone releases the control; its bounds stay where they are.
  void Align(QWidget* AControl, TAlign AAlign, const TMargins& AMargins);
  void Realign();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  explicit TQtAlignLayout(QWidget* AParent);
  static TQtAlignLayout* Find(QWidget* AParent);

  struct TEntry {
    QPointer<QWidget> Control;
    TAlign Align;
    TMargins Margins;
  };
  QWidget* FParent;
  std::vector<TEntry> FEntries;
  bool FAligning = false;
};
