#include "platform/win32/WinText.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace {

// The system calls count in int; a longer text would be cut short silently.
int CheckedLength(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long for a Win32 conversion");
  return static_cast<int>(size);
}

}  // namespace

std::wstring Utf8ToWide(std::string_view AText) {
  if (AText.empty()) return {};
  const int length = CheckedLength(AText.size());
  // No MB_ERR_INVALID_CHARS: bad bytes become U+FFFD instead of failing the call.
  const int needed = MultiByteToWideChar(CP_UTF8, 0, AText.data(), length, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, AText.data(), length, result.data(), needed);
  return result;
}

std::string WideToUtf8(std::wstring_view AText) {
  if (AText.empty()) return {};
  const int length = CheckedLength(AText.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, AText.data(), length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, AText.data(), length, result.data(), needed, nullptr, nullptr);
  return result;
}
