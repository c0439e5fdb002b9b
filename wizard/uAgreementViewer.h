// The agreement viewer's window made through the control interfaces: a
// resizable, read-only text with "OK" at the bottom right, centred on the
// application's main form and shown modally. UI thread only; needs the
// edition's user interface installed (SetUi).
#pragma once

#include <memory>
#include <string>

#include "ui/Ui.h"

class TAgreementViewer {
 public:
  // Builds the window, hidden.
  TAgreementViewer();
  ~TAgreementViewer();
  TAgreementViewer(const TAgreementViewer&) = delete;
  TAgreementViewer& operator=(const TAgreementViewer&) = delete;

  // Shows AText, its line tags turned into line breaks, modally under
  // ACaption; returns when the window has been closed.
  static void ShowAgreement(const std::string& ACaption, const std::string& AText);

  // Closes the window with the OK result.
  void OkButtonClick();

  IForm& Form() const { return *FForm; }
  IMemo* Memo() const { return FMemo; }

 private:
  std::unique_ptr<IForm> FForm;
  IMemo* FMemo = nullptr;  // the form's
};
