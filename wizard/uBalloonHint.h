// The small frameless hint that points at a control of the form (skin section
// "HINT"). It never takes the focus or activates, so showing it leaves the
// wizard window active. UI thread only.
#pragma once

#include <QLabel>
#include <QPointer>

class TBalloonHint : public QLabel {
  Q_OBJECT
 public:
  explicit TBalloonHint(QWidget* owner);

  // Shows text just below the control's middle.
  void ShowAt(QWidget* control, const QString& text);
  void HideHint();

  // The control the hint shows at, while it shows.
  QWidget* Anchor() const { return isVisible() ? FAnchor.data() : nullptr; }

 private:
  QPointer<QWidget> FAnchor;
};
