// The Linux edition's program starts behind platform/Process.h, over an
// argument vector (never a shell), for the Linux-only code that holds
// descriptors. Blocking; any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/Process.h"

// Starts AArgv[0] with the rest as arguments, stdin from /dev/null, no
// descriptor inherited but the standard ones, the wizard's environment and
// current folder, and waits without a time limit for its end. With AExecFd >= 0
// the program is executed from that open descriptor instead of AArgv[0]'s path.
TProcessResult SpawnHiddenAndWait(const std::vector<std::string>& AArgv, int AExecFd = -1);

// Starts AArgv[0] (a bare name is looked up in $PATH) in a session of its own,
// detached: it is nobody's child here. False when it cannot start.
bool SpawnDetached(const std::vector<std::string>& AArgv);
