/*
 * Lets the calling thread yield to normal-priority work; a refusal is ignored.
 */
#include "platform/ThreadPriority.h"

#include <windows.h>

void LowerCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }
