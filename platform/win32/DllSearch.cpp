#include "platform/win32/DllSearch.h"

#include <windows.h>

TDllSearch RestrictDllSearchToSystemFolder() {
  // Looked up, not imported: the oldest Windows 7 lacks it, and the program
  // must still start there.
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return TDllSearch::dsSystemFolderOnly;
  SetDllDirectoryW(L"");
  return TDllSearch::dsNoCurrentFolder;
}
