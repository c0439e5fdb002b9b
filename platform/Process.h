// Starting programs from a command line: hidden and waited for, or shown and
// left to run. The split rule is the core's; the starts are implemented once
// per edition (an argument vector on Linux, never a shell).
#pragma once

#include <string>
#include <vector>

class TFileStream;

// Splits a command line by the Windows rules the wizard's command lines follow:
// blanks separate arguments, double quotes group (so quoted paths with blanks
// stay whole), and the quotes themselves are dropped.
std::vector<std::string> SplitCommandLine(const std::string& ACommandLine);

struct TProcessResult {
  bool Started = false;  // false: the program could not be started at all
  int StartError = 0;    // the system's error number of the failed start
  bool ExitCodeRead = false;
  int ExitCode = 0;   // Linux: a program killed by a signal reads as 128 + the signal
  int WaitError = 0;  // the system's error number when the end could not be waited for
};

// Starts the command line's program hidden, with its arguments, and waits
// without a time limit for its end. With AExecuteFrom the program is executed
// from that open file instead of the path the command line names, so the file
// that runs is exactly the one that was checked. Blocks the calling thread.
TProcessResult RunHiddenAndWait(const std::string& ACommandLine, const TFileStream* AExecuteFrom = nullptr);

// Starts the command line's program shown, detached, not waited for. False
// when it cannot start.
bool RunProgram(const std::string& ACommandLine);
