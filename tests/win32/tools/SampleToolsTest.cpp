// The Windows sample installer and sample application, as the wizard meets
// them: a silent install that leaves the program and its folder in the
// uninstall key of the 32-bit registry view, and an application that shows a
// window, says where it is, and closes when message 1221 arrives.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProductSettings.h"
#include "platform/win32/WinText.h"

namespace {

// CTest hands the build folder over as a Unix path; Wine sees it on drive Z.
std::wstring ToolPath(const char* name) {
  const char* binary = std::getenv("TW_BINARY_DIR");
  std::string path = std::string(binary ? binary : ".") + "/tools/win32/" + name;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return Utf8ToWide(path);
}

class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    FPath = std::wstring(base) + L"tw_tools_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(GetTickCount64());
    CreateDirectoryW(FPath.c_str(), nullptr);
  }
  ~TempFolder() {
    // The folders the tests make are one level deep at most.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((FPath + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = FPath + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          WIN32_FIND_DATAW inner;
          HANDLE innerSearch = FindFirstFileW((child + L"\\*").c_str(), &inner);
          if (innerSearch != INVALID_HANDLE_VALUE) {
            do DeleteFileW((child + L"\\" + inner.cFileName).c_str());
            while (FindNextFileW(innerSearch, &inner));
            FindClose(innerSearch);
          }
          RemoveDirectoryW(child.c_str());
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(FPath.c_str());
  }
  const std::wstring& Path() const { return FPath; }

 private:
  std::wstring FPath;
};

// Environment for one child: set here, inherited, and taken back afterwards.
class ScopedEnvironment {
 public:
  void Set(const wchar_t* name, const std::wstring& value) {
    FNames.push_back(name);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() {
    for (const auto& name : FNames) SetEnvironmentVariableW(name.c_str(), nullptr);
  }

 private:
  std::vector<std::wstring> FNames;
};

PROCESS_INFORMATION Start(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    ADD_FAILURE() << "cannot start " << WideToUtf8(program) << ": error " << GetLastError();
  return process;
}

// The exit code, or -1 when the program did not end within the hang guard.
long WaitForExit(PROCESS_INFORMATION& process) {
  if (!process.hProcess) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 99);
  } else {
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  process = {};
  return static_cast<long>(code);
}

long RunToEnd(const std::wstring& program, const std::wstring& arguments) {
  PROCESS_INFORMATION process = Start(program, arguments);
  return WaitForExit(process);
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream file(WideToUtf8(path).c_str(), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

const std::wstring kUninstallKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Utf8ToWide(ProductSettings::AppId) + L"_is1";

// The value in the given registry view (KEY_WOW64_32KEY or KEY_WOW64_64KEY), or "<absent>".
std::wstring InstallPathIn(REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
    return L"<absent>";
  wchar_t value[1024] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result =
      RegQueryValueExW(key, L"Inno Setup: App Path", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : L"<absent>";
}

void ForgetInstallation() {
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), KEY_WOW64_32KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), KEY_WOW64_64KEY, 0);
}

}  // namespace

TEST(Win32SampleInstaller, OffersOnlyTheSilentInstall) {
  TempFolder folder;
  ScopedEnvironment environment;
  environment.Set(L"MI_INSTALL_DIR", folder.Path() + L"\\app");
  environment.Set(L"MI_TRACE_FILE", folder.Path() + L"\\trace.log");
  ForgetInstallation();

  EXPECT_EQ(RunToEnd(ToolPath("sample_installer.exe"), L""), 2);
  EXPECT_EQ(RunToEnd(ToolPath("sample_installer.exe"), L" /SILENT"), 2);
  EXPECT_FALSE(FileExists(folder.Path() + L"\\app\\Quayline_Manager.exe"));
  EXPECT_EQ(InstallPathIn(KEY_WOW64_32KEY), L"<absent>");
}

TEST(Win32SampleInstaller, InstallsTheApplicationAndRecordsItsFolderInThe32BitView) {
  TempFolder folder;
  const std::wstring target = folder.Path() + L"\\Tillwright for Quayline";
  ScopedEnvironment environment;
  environment.Set(L"MI_INSTALL_DIR", target);
  environment.Set(L"MI_TRACE_FILE", folder.Path() + L"\\trace.log");
  ForgetInstallation();

  // Case does not matter, as with the product's installer.
  ASSERT_EQ(RunToEnd(ToolPath("sample_installer.exe"), L" /verysilent"), 0);

  const std::string program = ReadFile(target + L"\\Quayline_Manager.exe");
  EXPECT_EQ(program, ReadFile(ToolPath("sample_app.exe")));
  EXPECT_EQ(program.substr(0, 2), "MZ");
  EXPECT_EQ(InstallPathIn(KEY_WOW64_32KEY), target);
  EXPECT_EQ(InstallPathIn(KEY_WOW64_64KEY), L"<absent>") << "a 32-bit installer writes the 32-bit view only";
  EXPECT_NE(ReadFile(folder.Path() + L"\\trace.log").find("installer started pid="), std::string::npos);

  // A second install replaces the program in place; the exit code can be forced.
  environment.Set(L"MI_INSTALLER_EXIT_CODE", L"3");
  EXPECT_EQ(RunToEnd(ToolPath("sample_installer.exe"), L" /VERYSILENT"), 3);
  EXPECT_EQ(ReadFile(target + L"\\Quayline_Manager.exe"), program);
  ForgetInstallation();
}

TEST(Win32SampleApplication, ShowsItsWindowAndClosesOnMessage1221) {
  TempFolder folder;
  const std::wstring trace = folder.Path() + L"\\trace.log";
  ScopedEnvironment environment;
  environment.Set(L"MI_TRACE_FILE", trace);

  PROCESS_INFORMATION process = Start(ToolPath("sample_app.exe"), L" --from-test");
  ASSERT_NE(process.hProcess, nullptr);
  // The hang guard: the application traces its window as soon as it shows.
  std::string lines;
  for (int i = 0; i < 600 && lines.find("hwnd=") == std::string::npos; ++i) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    lines = ReadFile(trace);
  }
  const auto at = lines.find("hwnd=");
  ASSERT_NE(at, std::string::npos) << lines;
  EXPECT_NE(lines.find("application started pid=" + std::to_string(process.dwProcessId) + " --from-test"),
            std::string::npos)
      << lines;
  HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(lines.substr(at + 5))));
  ASSERT_TRUE(IsWindow(window));
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  EXPECT_EQ(owner, process.dwProcessId);
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  EXPECT_STREQ(title, L"Tillwright for Quayline (sample)");

  ASSERT_TRUE(PostMessageW(window, WM_USER + 197, 0, 0));
  EXPECT_EQ(WaitForExit(process), 0);
  EXPECT_NE(ReadFile(trace).find("application close-requested"), std::string::npos);
}

TEST(Win32SampleApplication, QuitsByItselfWhenAsked) {
  TempFolder folder;
  ScopedEnvironment environment;
  environment.Set(L"MI_TRACE_FILE", folder.Path() + L"\\trace.log");
  EXPECT_EQ(RunToEnd(ToolPath("sample_app.exe"), L" --quit-after-ms 100"), 0);
  EXPECT_EQ(ReadFile(folder.Path() + L"\\trace.log").find("close-requested"), std::string::npos);
}

TEST(Win32SampleApplication, StartsTheUpdaterThroughTheShellWithItsWindowHandle) {
  TempFolder folder;
  const std::wstring trace = folder.Path() + L"\\trace.log";
  ScopedEnvironment environment;
  environment.Set(L"MI_TRACE_FILE", trace);
  // The sample application stands in for the wizard too: it traces the
  // command line it was started with.
  const std::wstring updater = ToolPath("sample_app.exe");
  EXPECT_EQ(RunToEnd(updater, L" --quit-after-ms 500 --update-with \"" + updater +
                                  L"\" http://127.0.0.1:9/download/Tillwright_Setup.exe 2.5.1"),
            0);
  const std::string lines = ReadFile(trace);
  const auto window = lines.find("application window pid=");
  ASSERT_NE(window, std::string::npos) << lines;
  const std::string handle =
      lines.substr(lines.find("hwnd=", window) + 5, lines.find('\n', window) - lines.find("hwnd=", window) - 5);
  const std::string updateLine = " /update http://127.0.0.1:9/download/Tillwright_Setup.exe 2.5.1 " + handle;
  // The first trace line is the application itself; the updater's start is a second process.
  std::string started;
  for (int i = 0; i < 600; ++i) {
    const std::string now = ReadFile(trace);
    const auto at = now.find("application started pid=", now.find("application started updater"));
    if (at != std::string::npos && now.find("hwnd=", at) != std::string::npos) {
      started = now.substr(at);
      break;
    }
    Sleep(100);
  }
  ASSERT_NE(started.find(updateLine + "\n"), std::string::npos) << ReadFile(trace);
  // The updater's own window takes the close request like the application's.
  const auto updaterWindow = started.find("hwnd=");
  HWND second = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(started.substr(updaterWindow + 5))));
  EXPECT_TRUE(PostMessageW(second, WM_USER + 197, 0, 0));
}
