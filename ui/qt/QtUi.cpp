/*
 * Creates the forms and shows the message boxes. Each box lives on the stack, takes its title from
 * BoxTitle and goes through Run, the one place where a presenter can replace the modal loop.
 */
#include "ui/qt/QtUi.h"

#include <QGuiApplication>
#include <utility>

#include "ui/qt/QtControlCore.h"
#include "ui/qt/QtForm.h"

std::unique_ptr<IForm> TQtUi::CreateForm(const std::string& AName) { return std::make_unique<TQtForm>(AName, this); }

QString TQtUi::BoxTitle(IForm* AOwner) const {
  if (AOwner && !AOwner->Caption().empty()) return QString::fromStdString(AOwner->Caption());
  // Before any title is set Qt's own default stays.
  if (FApplicationTitle.empty()) return QGuiApplication::applicationDisplayName();
  return QString::fromStdString(FApplicationTitle);
}

bool TQtUi::AskYesNo(IForm* AOwner, const std::string& AText) {
  // With an owner the box centres on it; without one Qt centres it on the screen.
  QMessageBox box(QMessageBox::Question, BoxTitle(AOwner), QString::fromStdString(AText),
                  QMessageBox::Yes | QMessageBox::No, QtWidgetOf(AOwner));
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the box counts as No, because Qt takes the only button with the No role as
  // the escape button.
  return Run(box) == QMessageBox::Yes;
}

void TQtUi::ShowWarning(const std::string& AText) {
  QMessageBox box(QMessageBox::Warning, BoxTitle(nullptr), QString::fromStdString(AText), QMessageBox::Ok);
  Run(box);
}

TQtUi::TBoxPresenter TQtUi::SetBoxPresenter(TBoxPresenter APresenter) {
  // The old presenter is handed out as the new one moves in, so the caller can put it back.
  return std::exchange(FPresenter, std::move(APresenter));
}

QMessageBox::StandardButton TQtUi::Run(QMessageBox& ABox) {
  if (FPresenter) return FPresenter(ABox);
  return static_cast<QMessageBox::StandardButton>(ABox.exec());
}
