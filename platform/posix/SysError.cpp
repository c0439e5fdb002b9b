#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

std::string SysErrorMessage(int ACode) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  return strerror_r(ACode, buf, sizeof buf);
}

void RaiseLastOSError(int ACode) {
  if (ACode == 0) ACode = errno;
  throw EOSError(SysErrorMessage(ACode), ACode);
}
