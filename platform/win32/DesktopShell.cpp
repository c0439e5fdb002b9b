/*
 * Starts a program through the desktop's running shell over COM, and falls back to the caller's
 * own start when that fails. StartAsDesktopUser asks the replacement shell in gShell, or the
 * system one when that is null; a false answer leads to the log line and AFallback. The system
 * shell walks from the registered desktop window to its automation object, leaving at the first
 * failed step. Small owner classes release references, variants and the COM apartment on each of
 * those exits.
 */
#include "platform/win32/DesktopShell.h"

#include <windows.h>
// After windows.h, which they need.
#include <exdisp.h>
#include <oleauto.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <utility>

#include "platform/DebugLog.h"
#include "platform/win32/WinText.h"

namespace {

// Owns one COM reference. Out and OutVoid hand out the raw slot without releasing what it holds,
// so each object may be filled only once, while still null.
template <class T>
class TComRef {
 public:
  TComRef() = default;
  ~TComRef() {
    if (FObject) FObject->Release();
  }
  TComRef(const TComRef&) = delete;
  TComRef& operator=(const TComRef&) = delete;
  T* operator->() const { return FObject; }
  T* Get() const { return FObject; }
  T** Out() { return &FObject; }
  void** OutVoid() { return reinterpret_cast<void**>(&FObject); }

 private:
  T* FObject = nullptr;
};

class TVariant {
 public:
  TVariant() { VariantInit(&FValue); }
  explicit TVariant(const std::wstring& AText) : TVariant() {
    FValue.vt = VT_BSTR;
    FValue.bstrVal = SysAllocStringLen(AText.data(), static_cast<UINT>(AText.size()));
  }
  explicit TVariant(int ANumber) : TVariant() {
    FValue.vt = VT_I4;
    FValue.lVal = ANumber;
  }
  ~TVariant() { VariantClear(&FValue); }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  VARIANT* Ptr() { return &FValue; }
  // A bitwise copy that still shares this object's string: it is valid only while this object
  // lives, and whoever takes it must not clear it.
  VARIANT Value() const { return FValue; }

 private:
  VARIANT FValue;
};

// The shell's own apartment rules: the calls below need COM on this thread.
class TApartment {
 public:
  TApartment() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~TApartment() {
    // S_FALSE, meaning COM was already initialised on this thread, counts as success and needs its
    // balancing call too; a failure, such as a different threading mode, must not be balanced.
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  TApartment(const TApartment&) = delete;
  TApartment& operator=(const TApartment&) = delete;

 private:
  HRESULT FResult;
};

class TSystemDesktopShell final : public IDesktopShell {
 public:
  bool ShellExecute(const std::wstring& AFile, const std::wstring& AArguments, int AShow) override {
    // Declared first so that it is destroyed last: the references below must be released before
    // COM is uninitialised.
    TApartment apartment;
    TComRef<IShellWindows> windows;
    if (FAILED(
            CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.OutVoid())))
      return false;
    TVariant desktop(CSIDL_DESKTOP);
    TVariant empty;
    long window = 0;
    TComRef<IDispatch> found;
    // S_FALSE: no desktop window is registered, as without Explorer.
    if (windows->FindWindowSW(desktop.Ptr(), empty.Ptr(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, found.Out()) !=
            S_OK ||
        !found.Get())
      return false;
    // From here the path runs through the desktop window's browser, the active view, the view's
    // background object and the application object to the interface that offers ShellExecute.
    TComRef<IServiceProvider> services;
    if (FAILED(found->QueryInterface(IID_IServiceProvider, services.OutVoid()))) return false;
    TComRef<IShellBrowser> browser;
    if (FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid()))) return false;
    TComRef<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.Out()))) return false;
    TComRef<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid()))) return false;
    TComRef<IShellFolderViewDual> folderView;
    if (FAILED(background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid()))) return false;
    TComRef<IDispatch> application;
    if (FAILED(folderView->get_Application(application.Out()))) return false;
    TComRef<IShellDispatch2> shell;
    if (FAILED(application->QueryInterface(IID_IShellDispatch2, shell.OutVoid()))) return false;

    BSTR file = SysAllocStringLen(AFile.data(), static_cast<UINT>(AFile.size()));
    TVariant arguments(AArguments);
    TVariant folder{std::wstring()};
    TVariant verb(std::wstring(L"open"));
    TVariant show(AShow);
    const HRESULT started = shell->ShellExecute(file, arguments.Value(), folder.Value(), verb.Value(), show.Value());
    SysFreeString(file);
    // Success means the shell accepted the call; no process handle or exit code comes back.
    return SUCCEEDED(started);
  }
};

IDesktopShell* gShell = nullptr;

}  // namespace

IDesktopShell& SystemDesktopShell() {
  static TSystemDesktopShell shell;
  return shell;
}

// The pointer is not owned: a replacement must stay alive until it is swapped out again.
IDesktopShell* SetDesktopShell(IDesktopShell* AShell) { return std::exchange(gShell, AShell); }

TStartedBy StartAsDesktopUser(const std::wstring& AFile, const std::wstring& AArguments, int AShow,
                              const std::function<bool()>& AFallback) {
  IDesktopShell& shell = gShell ? *gShell : SystemDesktopShell();
  if (shell.ShellExecute(AFile, AArguments, AShow)) return TStartedBy::sbDesktopShell;
  // No desktop shell to hand it to (a session without Explorer): the wizard
  // starts it itself, with its own rights.
  WriteDebugLog("no desktop shell answered; started with the wizard's own rights: " + WideToUtf8(AFile));
  return AFallback() ? TStartedBy::sbFallback : TStartedBy::sbNone;
}
