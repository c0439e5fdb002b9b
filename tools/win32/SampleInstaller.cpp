// The Windows sample installer, served as the install package: with
// "/VERYSILENT" it installs the sample application (carried as a resource) as
// "<folder>\Quayline_Manager.exe" and records the folder as "Inno Setup: App
// Path" under the product's uninstall key in the 32-bit registry view, as the
// product's real installer does.
//   folder:    MI_INSTALL_DIR, else "<Program Files (x86)>\Corvane\Tillwright for Quayline"
//   exit code: 0, or MI_INSTALLER_EXIT_CODE after a successful install; 2 without "/VERYSILENT"
//   MI_INSTALLER_DELAY_MS: takes that long, so a demo can see the wizard's "Installing"
//   MI_TRACE_FILE: gets a line "installer started pid=N <arguments>" (shared with the application)
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "ProductSettings.h"
#include "Trace.h"
#include "platform/Registry.h"
#include "platform/win32/WinText.h"

namespace {

const wchar_t kAppExeName[] = L"Quayline_Manager.exe";

std::wstring InstallFolder() {
  std::wstring folder = EnvironmentValue(L"MI_INSTALL_DIR");
  if (!folder.empty()) return folder;
  std::wstring programs = EnvironmentValue(L"ProgramFiles(x86)");
  if (programs.empty()) programs = EnvironmentValue(L"ProgramFiles");
  if (programs.empty()) programs = L"C:\\Program Files";
  return programs + L"\\Corvane\\Tillwright for Quayline";
}

bool Payload(const void*& bytes, DWORD& size) {
  HRSRC info = FindResourceW(nullptr, L"SAMPLE_APP", MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL data = info ? LoadResource(nullptr, info) : nullptr;
  bytes = data ? LockResource(data) : nullptr;
  size = info ? SizeofResource(nullptr, info) : 0;
  return bytes && size > 0;
}

// Written beside the target and moved over it, so nobody sees half a program.
bool InstallProgram(const std::wstring& folder, std::wstring& error) {
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    error = L"cannot create the folder " + folder;
    return false;
  }
  const void* bytes = nullptr;
  DWORD size = 0;
  if (!Payload(bytes, size)) {
    error = L"the sample application is missing from this installer";
    return false;
  }
  wchar_t part[MAX_PATH];
  if (!GetTempFileNameW(folder.c_str(), L"qm_", 0, part)) {
    error = L"cannot create a file in " + folder;
    return false;
  }
  HANDLE out = CreateFileW(part, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool ok = out != INVALID_HANDLE_VALUE && WriteFile(out, bytes, size, &written, nullptr) && written == size;
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  const std::wstring target = folder + L"\\" + kAppExeName;
  if (!ok || !MoveFileExW(part, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = L"cannot write " + target;
    DeleteFileW(part);
    return false;
  }
  return true;
}

bool RecordInstallFolder(const std::wstring& folder) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                          std::string(ProductSettings::AppId) + "_is1";
  return WriteRegistryString(key, "Inno Setup: App Path", WideToUtf8(folder)) &&
         WriteRegistryString(key, "DisplayName", "Tillwright for Quayline");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring arguments;
  bool silent = false;
  for (int i = 1; i < argc; ++i) {
    arguments += std::wstring(L" ") + argv[i];
    if (lstrcmpiW(argv[i], L"/VERYSILENT") == 0) silent = true;
  }
  Trace(OwnFolder() + L"\\started.log", L"installer started", arguments);
  if (!silent) {
    std::fprintf(stderr,
                 "Tillwright for Quayline sample installer: only a silent install is offered; run it with "
                 "/VERYSILENT\n");
    return 2;
  }
  if (const std::wstring delay = EnvironmentValue(L"MI_INSTALLER_DELAY_MS"); !delay.empty())
    Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));

  wchar_t full[MAX_PATH];
  const std::wstring wanted = InstallFolder();
  const DWORD length = GetFullPathNameW(wanted.c_str(), MAX_PATH, full, nullptr);
  std::wstring folder = length > 0 && length < MAX_PATH ? std::wstring(full, length) : wanted;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();

  std::wstring error;
  if (!InstallProgram(folder, error)) {
    std::fprintf(stderr, "sample installer: %s\n", WideToUtf8(error).c_str());
    return 1;
  }
  if (!RecordInstallFolder(folder)) {
    std::fprintf(stderr, "sample installer: cannot record the install folder in the registry\n");
    return 1;
  }
  std::printf("Installed %s\\%s\n", WideToUtf8(folder).c_str(), WideToUtf8(kAppExeName).c_str());
  if (const std::wstring code = EnvironmentValue(L"MI_INSTALLER_EXIT_CODE"); !code.empty()) return _wtoi(code.c_str());
  return 0;
}
