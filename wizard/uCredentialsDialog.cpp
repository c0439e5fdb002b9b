/*
 * Asks for a user name and password in a modal dialog and returns both through reference
 * parameters. AskCredentials converts the texts to QString, has ShowCredentialsDialog run on the
 * application's thread and converts the results back. The bool tells "Send again" from every other
 * way of closing the dialog.
 */
#include "wizard/uCredentialsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QUrl>

bool ShowCredentialsDialog(int Status, const QString& Url, QString& User, QString& Password) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("CredentialsDialog"));
  dialog.setWindowTitle(Status == 407 ? QStringLiteral("Proxy Authentication Required")
                                      : QStringLiteral("Authentication Required"));
  // The layout belongs to the dialog, and addRow gives the parentless widgets below the same
  // parent, so all of them go when the dialog leaves scope.
  auto* layout = new QFormLayout(&dialog);
  // Only the host: the address may carry a query the user has no use for.
  const QString host = QUrl(Url).host();
  layout->addRow(new QLabel(Status == 407 ? QStringLiteral("The proxy server asks for a user name and password.")
                                          : QStringLiteral("%1 asks for a user name and password.").arg(host)));
  // The name passed in is offered for correction, while the password field starts empty even when
  // the caller holds a password.
  auto* user = new QLineEdit(User);
  user->setObjectName(QStringLiteral("edUser"));
  auto* password = new QLineEdit;
  password->setObjectName(QStringLiteral("edPassword"));
  password->setEchoMode(QLineEdit::Password);
  layout->addRow(QStringLiteral("User name:"), user);
  layout->addRow(QStringLiteral("Password:"), password);
  auto* buttons = new QDialogButtonBox;
  // The role, not the caption, decides which signal of the box a button raises: AcceptRole leads
  // to accepted, RejectRole to rejected.
  QPushButton* again = buttons->addButton(QStringLiteral("Send again"), QDialogButtonBox::AcceptRole);
  again->setObjectName(QStringLiteral("btSendAgain"));
  buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btStop"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  // Stop, Escape and the close button all end here, before User and Password are touched.
  if (dialog.exec() != QDialog::Accepted) return false;
  User = user->text();
  Password = password->text();
  return true;
}

bool TCredentialsDialogPrompt::AskCredentials(int Status, const std::string& AUrl, std::string& AUser,
                                              std::string& APassword) {
  std::lock_guard lock(FOneAtATime);
  QApplication* application = qApp;
  if (!application) return false;
  const QString Url = QString::fromStdString(AUrl);
  QString User = QString::fromStdString(AUser), Password = QString::fromStdString(APassword);
  bool answer = false;
  // A blocking queued call to the caller's own thread would wait for itself forever, so the UI
  // thread calls the dialog directly. A worker stays blocked until the lambda has run, which is
  // why the lambda may capture these locals by reference.
  if (QThread::currentThread() == application->thread()) {
    answer = ShowCredentialsDialog(Status, Url, User, Password);
  } else {
    // The UI thread handles events while it waits for any worker, so it serves this.
    QMetaObject::invokeMethod(
        application, [&] { answer = ShowCredentialsDialog(Status, Url, User, Password); },
        Qt::BlockingQueuedConnection);
  }
  AUser = User.toStdString();
  APassword = Password.toStdString();
  return answer;
}
