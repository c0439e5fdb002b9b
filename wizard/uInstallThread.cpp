/*
 * Runs the installer's command line on its own thread and turns a failure into text for the
 * caller.
 */
#include "wizard/uInstallThread.h"

#include "platform/Exception.h"
#include "wizard/uBaseMainForm.h"
#include "wizard/uInstallRules.h"

TInstallThread::TInstallThread(const QString& AFileName, int AExecFd) : FFileName(AFileName), FExecFd(AExecFd) {}

QString TInstallThread::InstallerCommandLine(const QString& AFileName) {
  return QString::fromStdString(::InstallerCommandLine(AFileName.toStdString()));
}

void TInstallThread::run() {
  try {
    TfmBaseMainForm::RunHiddenAndWait(InstallerCommandLine(FFileName), FExecFd);
  } catch (const std::exception& e) {
    // An exception leaving run() would end the process. ExternalErrorStr must be set before the
    // thread starts.
    if (ExternalErrorStr) *ExternalErrorStr = QString::fromStdString(ExceptionMessage(e));
  }
}
