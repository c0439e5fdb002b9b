#include <windows.h>

#include "platform/Exception.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

std::string WindowsErrorText(std::uint32_t ACode) {
  wchar_t buffer[2048];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ACode, 0, buffer,
                                2048, nullptr);
  while (length > 0 && (buffer[length - 1] <= L' ' || buffer[length - 1] == L'.')) --length;
  if (length == 0) return "System error " + std::to_string(ACode);
  return WideToUtf8(std::wstring_view(buffer, length));
}

std::string SysErrorMessage(int ACode) { return WindowsErrorText(static_cast<std::uint32_t>(ACode)); }

void RaiseLastOSError(int ACode) {
  const int code = ACode != 0 ? ACode : static_cast<int>(GetLastError());
  throw EOSError(SysErrorMessage(code), code);
}
