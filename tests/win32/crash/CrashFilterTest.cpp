// The crash filter under Wine, in a child that faults on purpose: one report
// of the fault's class, one bounded wait, and the fault's code as the exit
// code; a report that faults in turn ends the process instead of recursing.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/win32/WinCrashFilter.h"
#include "platform/TempFiles.h"
#include "platform/win32/WinText.h"

namespace {

struct TChildEnd {
  DWORD ExitCode = 0;
  std::string Record;
};

TChildEnd RunChild(const std::string& AMode) {
  const std::string record = CreateUniqueTempFile("twc", ".txt");
  SetEnvironmentVariableW(L"TW_CRASH_RECORD", Utf8ToWide(record).c_str());
  SetEnvironmentVariableW(L"TW_CRASH_MODE", Utf8ToWide(AMode).c_str());
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring child(path, length);
  child = child.substr(0, child.find_last_of(L'\\') + 1) + L"crash_child.exe";
  std::wstring commandLine = L"\"" + child + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  TChildEnd end;
  const bool started = CreateProcessW(child.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &process);
  EXPECT_TRUE(started) << GetLastError();
  if (started) {
    // A hang guard, not a timing: a filter that recursed would never end.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &end.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  std::ifstream file(record);
  std::stringstream text;
  text << file.rdbuf();
  end.Record = text.str();
  file.close();
  DeleteFileIfExists(record);
  return end;
}

TEST(CrashFilter, AnAccessViolationIsReportedOnceAndEndsTheProcessWithItsCode) {
  const TChildEnd end = RunChild("fault");
  EXPECT_EQ(end.ExitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(end.Record, "crash EAccessViolation\nwait 1500\n");
}

TEST(CrashFilter, AFaultInsideTheReportEndsTheProcessWithoutASecondReport) {
  const TChildEnd end = RunChild("fault-in-report");
  EXPECT_EQ(end.ExitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(end.Record, "crash EAccessViolation\n");
}

}  // namespace
