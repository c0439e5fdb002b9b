// Loads the DLLs named on its command line by name alone, the way the delay-
// load helper and the static libraries do, either with the search the
// program sets up first ("restricted") or with the process's default order
// ("default"). Prints, per name, "marker" when the copy it got is the marker
// DLL (it exports TwMarker), "system" when it is another, "missing" when none
// loaded. Exit code 0 when all loaded.
//   dll_search_probe restricted|default NAME...
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/win32/DllSearch.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  if (std::wcscmp(argv[1], L"restricted") == 0) RestrictDllSearchToSystemFolder();
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    HMODULE module = LoadLibraryW(argv[i]);
    const char* verdict = !module ? "missing" : GetProcAddress(module, "TwMarker") ? "marker" : "system";
    if (!module) status = 1;
    std::printf("%ls %s\n", argv[i], verdict);
  }
  return status;
}
