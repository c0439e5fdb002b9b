// The Windows edition's thread priority, the first of its operating-system
// services: the analytics send thread runs one step below normal.
#include "platform/ThreadPriority.h"

#include <windows.h>

void LowerCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }
