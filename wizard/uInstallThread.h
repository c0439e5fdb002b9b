// Runs the downloaded package silently on a worker thread and waits for it.
// The worker touches no control; its only output is the caller's error text,
// written before it ends and read by the caller only after it has ended.
#pragma once

#include <QString>
#include <QThread>

class TInstallThread : public QThread {
  Q_OBJECT
 public:
  // AExecFd: the open descriptor the package is executed from (-1: its path).
  explicit TInstallThread(const QString& AFileName, int AExecFd = -1);

  // Where a failure's message goes; owned by the caller, may be null.
  QString* ExternalErrorStr = nullptr;

  // The command line the package runs with: its quoted path and the silent switch.
  static QString InstallerCommandLine(const QString& AFileName);

 protected:
  void run() override;

 private:
  QString FFileName;
  int FExecFd;
};
