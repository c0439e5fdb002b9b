/*
 * Reads the four-part file version from a file's version resource. An unreadable file, one without
 * such a resource and a malformed block all give nullopt.
 */
#include "platform/VersionBlock.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WinText.h"

std::optional<TFileVersion> ReadFileVersion(const std::string& AFileName) {
  const std::wstring name = Utf8ToWide(AFileName);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(name.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The backslash asks for the fixed block at the root. fixed points into data, so its numbers are
  // copied out before data goes away.
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != kVersionBlockSignature)
    return std::nullopt;
  TFileVersion version;
  // Each DWORD packs two 16-bit parts: dwFileVersionMS 0x00020005 gives major 2, minor 5.
  version.Major = HIWORD(fixed->dwFileVersionMS);
  version.Minor = LOWORD(fixed->dwFileVersionMS);
  version.Release = HIWORD(fixed->dwFileVersionLS);
  version.Build = LOWORD(fixed->dwFileVersionLS);
  return version;
}
