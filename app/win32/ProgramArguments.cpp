#include "app/win32/ProgramArguments.h"

#include <cstdlib>

#include "platform/win32/WinText.h"

std::vector<std::string> ProgramArguments() {
  // Split by the runtime at start: asking the shell (CommandLineToArgvW)
  // would load shell32, and the DLLs it brings, before the window shows.
  std::vector<std::string> result;
  result.reserve(static_cast<std::size_t>(__argc));
  for (int i = 0; i < __argc; ++i) result.push_back(WideToUtf8(__wargv[i]));
  return result;
}
