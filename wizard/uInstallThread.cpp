#include "wizard/uInstallThread.h"

#include "platform/Exception.h"
#include "wizard/uBaseMainForm.h"

TInstallThread::TInstallThread(const QString& AFileName, int AExecFd) : FFileName(AFileName), FExecFd(AExecFd) {}

QString TInstallThread::InstallerCommandLine(const QString& AFileName) {
  // Quoted, so that a temporary folder with blanks in its name stays one argument.
  return QStringLiteral("\"%1\" /VERYSILENT").arg(AFileName);
}

void TInstallThread::run() {
  try {
    TfmBaseMainForm::RunHiddenAndWait(InstallerCommandLine(FFileName), FExecFd);
  } catch (const std::exception& e) {
    if (ExternalErrorStr) *ExternalErrorStr = QString::fromStdString(ExceptionMessage(e));
  }
}
