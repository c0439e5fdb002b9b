#include "platform/Process.h"

#include <windows.h>

#include "platform/FileStream.h"
#include "platform/win32/WinText.h"

namespace {

bool Start(const std::string& ACommandLine, WORD AShow, PROCESS_INFORMATION& AProcess, DWORD& AError) {
  std::wstring commandLine = Utf8ToWide(ACommandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = AShow;
  // No application name: the system takes the program from the command line,
  // which the callers quote, so a path with blanks stays whole.
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &AProcess))
    return true;
  AError = GetLastError();
  return false;
}

}  // namespace

// The checked file stays open in AExecuteFrom without write sharing while
// the program runs from its name, so nobody can change it in between; the
// system's loader opens it for reading, which that sharing allows.
TProcessResult RunHiddenAndWait(const std::string& ACommandLine, const TFileStream* /*AExecuteFrom*/) {
  TProcessResult result;
  PROCESS_INFORMATION process{};
  DWORD error = 0;
  if (!Start(ACommandLine, SW_HIDE, process, error)) {
    result.StartError = static_cast<int>(error);
    return result;
  }
  result.Started = true;
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) {
    result.WaitError = static_cast<int>(GetLastError());
  } else {
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) {
      result.ExitCodeRead = true;
      result.ExitCode = static_cast<int>(code);
    } else {
      result.WaitError = static_cast<int>(GetLastError());
    }
  }
  CloseHandle(process.hProcess);
  return result;
}

bool RunProgram(const std::string& ACommandLine) {
  PROCESS_INFORMATION process{};
  DWORD error = 0;
  if (!Start(ACommandLine, SW_SHOWNORMAL, process, error)) return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
