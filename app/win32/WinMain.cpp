// The Windows program's entry: the edition's services, the wizard form, the
// message loop. The wizard ends its own process from inside the form;
// leaving the loop is not an ordinary end.
#include <windows.h>

#include <exception>
#include <memory>

#include "app/uMain.h"
#include "app/win32/ProgramArguments.h"
#include "app/win32/WinCrashFilter.h"
#include "app/win32/WinProgram.h"
#include "diagnostics/uLog.h"
#include "platform/Resources.h"
#include "platform/win32/DllSearch.h"
#include "ui/StartupMarks.h"
#include "wizard/uOnlineAdSource.h"
#include "wizard/uPackageDownload.h"
#include "wizard/uSystemInstallServices.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  StartupMark("main");
  // Before any DLL is bound by name: every DLL outside the import table's
  // KnownDLLs is bound on its first call, and must come from System32.
  RestrictDllSearchToSystemFolder();
  // A fault that is no C++ exception is reported, not lost in the system's box.
  InstallCrashFilter(TWizardForm::kAnalyticsGrace);
  std::unique_ptr<TWinProgram> program;
  try {
    program = std::make_unique<TWinProgram>();
  } catch (const std::exception&) {
    // Without the services there is neither a window nor a way to report.
    return 1;
  }
  try {
    StartupMark("services");
    TPackageDownload download;
    TSystemInstallServices install;
    TOnlineAdSource ads;
    // Destroyed before the program: its closing event and its controls need
    // the loop and the user interface.
    // The first page before the window shows; the other pages once it has painted.
    auto form =
        TWizardForm::CreateFirstPageFirst<TfmMain>(ProgramArguments(), &LoadResourceBytes, download, install, ads);
    StartupMark("form made");
    form->Form().Show();
    StartupMark("shown");
    program->Run();
  } catch (const std::exception& E) {
    // Start-up failed before any window could show it: reported as a crash
    // while the analytics client is still installed, and the caller sees a failure.
    TExceptionHandler::OnException(nullptr, E);
    return 1;
  }
  return 0;
}
