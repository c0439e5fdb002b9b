#include "platform/OpenUrl.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32/DesktopShell.h"
#include "platform/win32/WinText.h"

bool OpenWebAddress(const std::string& AAddress) {
  // Only web addresses reach the shell: anything else could start a program.
  if (!IsWebAddress(AAddress)) return false;
  const std::wstring address = Utf8ToWide(AAddress);
  // The address came from the ad server: the browser it opens runs as the
  // desktop's user, never with the wizard's administrator rights.
  return StartAsDesktopUser(address, std::wstring(), SW_SHOWMAXIMIZED, [&address] {
           const auto result = reinterpret_cast<INT_PTR>(
               ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
           return result > 32;
         }) != TStartedBy::sbNone;
}
