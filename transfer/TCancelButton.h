// The progress pages' cancel button: remembers the user's answer to the last
// cancel question, which the download worker reads after the button's click.
#pragma once

#include <QPushButton>

class TCancelButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
  bool CancelConfirmed() const { return FCancelConfirmed; }
  void SetCancelConfirmed(bool value) { FCancelConfirmed = value; }

 private:
  bool FCancelConfirmed = false;
};
