// Starting a program or opening an address as the desktop's user. The wizard
// runs elevated, perhaps as another account than the one at the desktop;
// whatever it starts itself inherits that. The desktop's own shell process
// (Explorer) runs as the desktop's user without elevation, so the start is
// handed to it through its automation interface. Where no desktop shell
// answers (a session without Explorer, or with a shell that does not offer
// the interface), the caller's own start is the fallback: it runs with the
// wizard's rights. Wine's desktop answers, and starts the program as the
// only user Wine has. UI thread.
#pragma once

#include <functional>
#include <string>

class IDesktopShell {
 public:
  virtual ~IDesktopShell() = default;
  // Asks the desktop's shell to start AFile with AArguments (the verb "open",
  // AShow a SW_ value). False when no desktop shell took the request.
  virtual bool ShellExecute(const std::wstring& AFile, const std::wstring& AArguments, int AShow) = 0;
};

// The system's: the desktop window of IShellWindows, its shell view's
// automation object, and that object's IShellDispatch2::ShellExecute.
IDesktopShell& SystemDesktopShell();

// Replaces the shell asked (tests stand in for it); null restores the system's.
// Returns the one it replaces, null when that was the system's.
IDesktopShell* SetDesktopShell(IDesktopShell* AShell);

enum class TStartedBy { sbDesktopShell, sbFallback, sbNone };

// Starts AFile with AArguments through the desktop shell; when none takes
// it, calls AFallback (true: started). Says which one started it, or none.
TStartedBy StartAsDesktopUser(const std::wstring& AFile, const std::wstring& AArguments, int AShow,
                              const std::function<bool()>& AFallback);
