#include "platform/OpenUrl.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/WinText.h"

bool OpenWebAddress(const std::string& AAddress) {
  // Only web addresses reach the shell: anything else could start a program.
  if (!IsWebAddress(AAddress)) return false;
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Utf8ToWide(AAddress).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
  return result > 32;
}
