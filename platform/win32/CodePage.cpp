#include <windows.h>

#include <limits>
#include <stdexcept>

#include "platform/Text.h"
#include "platform/win32/WinText.h"

std::string SystemCodePageToUtf8(std::string_view ABytes) {
  if (ABytes.empty()) return {};
  if (ABytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("text too long for the system's conversion");
  const int size = static_cast<int>(ABytes.size());
  // Every ANSI code page maps a byte sequence to at most one UTF-16 unit per byte.
  std::wstring wide(ABytes.size(), L'\0');
  const int units = MultiByteToWideChar(CP_ACP, 0, ABytes.data(), size, wide.data(), size);
  wide.resize(units > 0 ? static_cast<std::size_t>(units) : 0);
  return WideToUtf8(wide);
}
