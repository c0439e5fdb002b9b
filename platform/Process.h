// Starting programs: an argument vector, never a shell.
#pragma once

#include <QString>
#include <QStringList>

// Splits a command line by the Windows rules the wizard's command lines follow:
// blanks separate arguments, double quotes group (so quoted paths with blanks
// stay whole), and the quotes themselves are dropped.
QStringList SplitCommandLine(const QString& commandLine);

struct TProcessResult {
  bool Started = false;  // false: the program could not be started at all
  int StartError = 0;    // errno of the failed start
  bool ExitCodeRead = false;
  int ExitCode = 0;   // a program killed by a signal reads as 128 + the signal
  int WaitError = 0;  // errno when the end could not be waited for (ExitCodeRead false)
};

// Starts argv[0] with the rest as arguments, stdin from /dev/null, no descriptor
// inherited but the standard ones, the wizard's environment and current folder,
// and waits without a time limit for its end. With execFd >= 0 the program is
// executed from that open descriptor instead of argv[0]'s path, so the file
// that runs is exactly the one that was checked. Blocks the calling thread.
TProcessResult RunHiddenAndWait(const QStringList& argv, int execFd = -1);

// Starts argv[0] shown (detached, not waited for). False when it cannot start.
bool RunProgram(const QStringList& argv);
