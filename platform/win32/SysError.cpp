/*
 * Turns Windows error numbers into text and into EOSError exceptions. FormatErrorText fetches and
 * trims the message, WindowsErrorText adds a fallback for unknown numbers, and RaiseLastOSError
 * throws the result together with its number.
 */
#include <windows.h>

#include "platform/Exception.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

std::wstring TrimErrorText(std::wstring AText) {
  while (!AText.empty() && (AText.back() <= L' ' || AText.back() == L'.')) AText.pop_back();
  return AText;
}

std::wstring FormatErrorText(std::uint32_t ACode, const wchar_t* AModule) {
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE module = nullptr;
  // GetModuleHandleW finds only a module that is already loaded; otherwise the system's own table
  // is searched alone.
  if (AModule != nullptr && (module = GetModuleHandleW(AModule)) != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t buffer[2048];
  const DWORD length = FormatMessageW(flags, module, ACode, 0, buffer, 2048, nullptr);
  // A failed lookup has length 0 and so gives an empty text, which WindowsErrorText relies on.
  return TrimErrorText(std::wstring(buffer, length));
}

std::string WindowsErrorText(std::uint32_t ACode) {
  const std::wstring text = FormatErrorText(ACode);
  if (text.empty()) return "System error " + std::to_string(ACode);
  return WideToUtf8(text);
}

std::string SysErrorMessage(int ACode) { return WindowsErrorText(static_cast<std::uint32_t>(ACode)); }

// Zero means the thread's last error, so call it that way only directly after the failed call. It
// always throws.
void RaiseLastOSError(int ACode) {
  const int code = ACode != 0 ? ACode : static_cast<int>(GetLastError());
  throw EOSError(SysErrorMessage(code), code);
}
