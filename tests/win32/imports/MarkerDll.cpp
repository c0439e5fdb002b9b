// A DLL that gives itself away: copied beside a program (or into its current
// folder) under the name of a system DLL, it writes "<its name>.loaded" into
// the folder named by TW_MARKER_DIR as soon as anything loads it. It carries
// none of the real DLL's functions; a program that took it fails on the
// first call, which the marker file explains.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) int TwMarker() { return 1; }

BOOL WINAPI DllMain(HINSTANCE AInstance, DWORD AReason, LPVOID) {
  if (AReason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"TW_MARKER_DIR", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  wchar_t module[MAX_PATH];
  const DWORD moduleLength = GetModuleFileNameW(AInstance, module, MAX_PATH);
  std::wstring name(module, moduleLength);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  const std::wstring marker = std::wstring(folder, length) + L"\\" + name + L".loaded";
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, module, moduleLength * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
