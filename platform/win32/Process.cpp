#include "platform/Process.h"

#include <windows.h>

#include "platform/FileStream.h"
#include "platform/win32/DesktopShell.h"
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

namespace {

// The program of a command line (its first argument, quotes dropped) and the
// arguments after it, as they stand.
void SplitProgram(const std::wstring& ACommandLine, std::wstring& AProgram, std::wstring& AArguments) {
  std::size_t at = ACommandLine.find_first_not_of(L" \t");
  if (at == std::wstring::npos) return;
  std::size_t end;
  if (ACommandLine[at] == L'"') {
    end = ACommandLine.find(L'"', at + 1);
    AProgram = ACommandLine.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1);
    end = end == std::wstring::npos ? ACommandLine.size() : end + 1;
  } else {
    end = ACommandLine.find_first_of(L" \t", at);
    if (end == std::wstring::npos) end = ACommandLine.size();
    AProgram = ACommandLine.substr(at, end - at);
  }
  const std::size_t rest = ACommandLine.find_first_not_of(L" \t", end);
  if (rest != std::wstring::npos) AArguments = ACommandLine.substr(rest);
}

}  // namespace

bool RunProgram(const std::string& ACommandLine) {
  std::wstring program, arguments;
  SplitProgram(Utf8ToWide(ACommandLine), program, arguments);
  // The desktop's shell takes a start before it looks for the program, and
  // tells nobody but the user when there is none: a named file that is not
  // there is refused here, as a start of our own would refuse it.
  if (program.find_first_of(L"\\/") != std::wstring::npos &&
      GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  // What the wizard starts (the installed application) runs as the desktop's
  // user, not with the wizard's administrator rights.
  const TStartedBy started = StartAsDesktopUser(program, arguments, SW_SHOWNORMAL, [&ACommandLine] {
    PROCESS_INFORMATION process{};
    DWORD error = 0;
    if (!Start(ACommandLine, SW_SHOWNORMAL, process, error)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
  });
  return started != TStartedBy::sbNone;
}
