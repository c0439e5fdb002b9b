// The form's small frameless hint (skin section "HINT") that points at one of
// its controls. It never takes the focus or activates, so showing it leaves
// the form active. UI thread only.
#pragma once

#include <QLabel>
#include <QPointer>

#include "ui/Controls.h"

class TQtBalloonHint : public IBalloonHint {
 public:
  // AOwner is the form's window; the hint's window belongs to it.
  explicit TQtBalloonHint(QWidget* AOwner);

  // Just below the control's middle (the form's when AAt is null).
  void Show(IControl* AAt, const std::string& AText) override;
  void Hide() override;
  bool Showing() const override;
  std::string Text() const override;

  QLabel* Window() const { return FHint; }
  // The widget the hint last pointed at (null: the form, or none yet).
  QWidget* Anchor() const { return FAnchor; }

 private:
  QWidget* FOwner;
  QPointer<QLabel> FHint;
  QPointer<QWidget> FAnchor;
};
