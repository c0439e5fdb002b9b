/*
 * Appends one stamped line per call to a trace file and supplies the environment and folder
 * lookups its callers build paths from. Trace opens and closes the file on each call, so no handle
 * or state is kept between calls, and a file that cannot be opened drops the line silently.
 */
#include "Trace.h"

#include <windows.h>

#include <cwchar>

#include "platform/TempFiles.h"
#include "platform/win32/WinText.h"

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  // The first call counts the terminating null, this one does not: "abc" gives size 4, then length
  // 3. A value that grew in between yields an empty string.
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

std::wstring OwnFolder() {
  const std::wstring file = Utf8ToWide(OwnExecutablePath());
  const auto slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : file.substr(0, slash);
}

void Trace(const std::wstring& fallback, const std::wstring& event, const std::wstring& suffix) {
  std::wstring file = EnvironmentValue(L"MI_TRACE_FILE");
  if (file.empty()) file = fallback;
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t stamp[32];
  std::swprintf(stamp, 32, L"%04u-%02u-%02uT%02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  const std::string line =
      WideToUtf8(std::wstring(stamp) + L" " + event + L" pid=" + std::to_wstring(GetCurrentProcessId()) + suffix) +
      "\n";
  // Append-only access makes each write land at the file's current end.
  HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(handle);
}
