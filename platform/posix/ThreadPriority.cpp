#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

void LowerCurrentThreadPriority() {
  // Nice values are per thread on Linux; one step up is one step below normal.
  const pid_t self = gettid();
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, self);
  if (errno == 0) setpriority(PRIO_PROCESS, self, current + 1);
}
