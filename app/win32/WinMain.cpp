// The Windows program's entry: the edition's services, then the main form,
// then the message loop. The wizard ends its own process from inside the
// form; leaving the loop is not an ordinary end.
#include <windows.h>

#include <exception>

#include "app/win32/WinProgram.h"
#include "diagnostics/uLog.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    TWinProgram program;
    program.Run();
  } catch (const std::exception& E) {
    // Start-up failed before any window could show it: the report goes out
    // as a crash, and the caller sees a failure.
    TExceptionHandler::OnException(nullptr, E);
    return 1;
  }
  return 0;
}
