#include "platform/FileCopy.h"

#include <windows.h>

#include <vector>

#include "platform/FileStream.h"
#include "platform/win32/WinText.h"

bool CopyFileInto(const std::string& ASource, TFileStream& ADestination) {
  HANDLE source = CreateFileW(Utf8ToWide(ASource).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (source == INVALID_HANDLE_VALUE) return false;
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  try {
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
        ok = false;
        break;
      }
      if (read == 0) break;
      ADestination.Write(buffer.data(), read);
    }
  } catch (...) {
    CloseHandle(source);
    throw;
  }
  CloseHandle(source);
  return ok;
}
