// The DLL search the program sets up first, under Wine: a marker DLL under
// each name the program binds late, beside the program and in its current
// folder, is taken by the process's default order and never once the search
// is narrowed to the system folder. The default-order case is the proof that
// the test would see the fault. Wine takes its own built-in DLL for a name it
// implements before any file of that name, wherever the file lies, which
// would hide it; Windows takes the first file on its search path. So CTest
// starts this suite with WINEDLLOVERRIDES preferring files for those names,
// and Wine searches as Windows does.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/TempFiles.h"
#include "platform/win32/WinText.h"

namespace {

const std::vector<std::wstring> kLateBound = {L"version.dll", L"msimg32.dll", L"uxtheme.dll",
                                              L"wininet.dll", L"ws2_32.dll",  L"xmllite.dll"};

std::wstring BesideThisProgram(const std::wstring& AName) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + AName;
}

class TFolder {
 public:
  explicit TFolder(const std::wstring& AName) {
    FPath = Utf8ToWide(TempDirectory()) + L"\\" + AName + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(FPath.c_str(), nullptr);
  }
  ~TFolder() {
    for (const std::wstring& file : FFiles) DeleteFileW(file.c_str());
    RemoveDirectoryW(FPath.c_str());
  }
  std::wstring Copy(const std::wstring& ASource, const std::wstring& AName) {
    const std::wstring target = FPath + L"\\" + AName;
    EXPECT_TRUE(CopyFileW(ASource.c_str(), target.c_str(), FALSE)) << WideToUtf8(target);
    FFiles.push_back(target);
    return target;
  }
  const std::wstring& Path() const { return FPath; }

 private:
  std::wstring FPath;
  std::vector<std::wstring> FFiles;
};

// Runs the probe in ACurrentFolder and answers its verdict per DLL name.
std::map<std::wstring, std::string> Probe(const std::wstring& AProbe, const std::wstring& ACurrentFolder,
                                          const std::wstring& AMode) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::wstring commandLine = L"\"" + AProbe + L"\" " + AMode;
  for (const std::wstring& name : kLateBound) commandLine += L" " + name;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(AProbe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      ACurrentFolder.c_str(), &startup, &process);
  CloseHandle(writeEnd);
  EXPECT_TRUE(started) << GetLastError();
  std::string output;
  char chunk[256];
  DWORD read = 0;
  while (started && ReadFile(readEnd, chunk, sizeof chunk, &read, nullptr) && read > 0) output.append(chunk, read);
  CloseHandle(readEnd);
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  std::map<std::wstring, std::string> verdicts;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t blank = line.find(' ');
    if (blank != std::string::npos) verdicts[Utf8ToWide(line.substr(0, blank))] = line.substr(blank + 1);
    at = end + 1;
  }
  return verdicts;
}

TEST(DllSearch, PlantedSystemNamesAreTakenOnlyByTheDefaultOrder) {
  TFolder program(L"tw_dll_program");
  TFolder current(L"tw_dll_current");
  const std::wstring probe = program.Copy(BesideThisProgram(L"dll_search_probe.exe"), L"probe.exe");
  for (const std::wstring& name : kLateBound) {
    program.Copy(BesideThisProgram(L"dll_marker.dll"), name);
    current.Copy(BesideThisProgram(L"dll_marker.dll"), name);
  }

  const auto narrowed = Probe(probe, current.Path(), L"restricted");
  const auto defaults = Probe(probe, current.Path(), L"default");
  for (const std::wstring& name : kLateBound) {
    SCOPED_TRACE(WideToUtf8(name));
    ASSERT_TRUE(narrowed.count(name));
    EXPECT_EQ(narrowed.at(name), "system");
    ASSERT_TRUE(defaults.count(name));
    EXPECT_EQ(defaults.at(name), "marker") << "the default order no longer finds a planted DLL here, so the "
                                              "narrowed case above proves nothing";
  }
}

}  // namespace
