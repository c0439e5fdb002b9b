// The Qt backend of the user interface: forms, the main form, the application
// title and the message boxes. UI thread only.
#pragma once

#include <QMessageBox>
#include <functional>

#include "ui/Ui.h"

class TQtUi : public IUi {
 public:
  std::unique_ptr<IForm> CreateForm(const std::string& AName) override;
  void SetMainForm(IForm* AForm) override { FMainForm = AForm; }
  IForm* MainForm() const override { return FMainForm; }
  // Qt appends the application's display name to every window title that is
  // not the same text; the main form's caption and the title are the same
  // text, so the window title comes out as it was set.
  void SetApplicationTitle(const std::string& ATitle) override;
  // Titled with the owner's caption, else the application's title.
  bool AskYesNo(IForm* AOwner, const std::string& AText) override;
  void ShowWarning(const std::string& AText) override;

  // A test's stand-in for the user: called with the prepared box instead of
  // its modal run, it returns the button pressed. Empty restores the modal
  // run; returns the previous one.
  using TBoxPresenter = std::function<QMessageBox::StandardButton(QMessageBox& ABox)>;
  TBoxPresenter SetBoxPresenter(TBoxPresenter APresenter);

 private:
  QMessageBox::StandardButton Run(QMessageBox& ABox);

  IForm* FMainForm = nullptr;
  TBoxPresenter FPresenter;
};
