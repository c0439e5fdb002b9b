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
  // Kept here for boxes without an owner, never as Qt's display name: Qt
  // appends a display name to the title of every window whose title does not
  // end with it ("License Agreement — ..."), and each window must show its
  // own title alone.
  void SetApplicationTitle(const std::string& ATitle) override { FApplicationTitle = ATitle; }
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
  QString BoxTitle(IForm* AOwner) const;

  IForm* FMainForm = nullptr;
  std::string FApplicationTitle;
  TBoxPresenter FPresenter;
};
