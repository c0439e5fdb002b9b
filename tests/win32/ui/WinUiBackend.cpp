// The Win32 backend as the UI contract meets it, under Wine's null graphics driver.
#include <thread>

#include "WinTestSupport.h"
#include "ui/win32/WinMessageLoop.h"
#include "ui_contract/UiContract.h"

namespace {

TBounds BoundsOf(const RECT& ARect) {
  return {ARect.left, ARect.top, ARect.right - ARect.left, ARect.bottom - ARect.top};
}

RECT WindowRect(HWND AWindow) {
  RECT rect{};
  GetWindowRect(AWindow, &rect);
  return rect;
}

class TWinUiBackend : public TUiBackend {
 public:
  std::string Name() const override { return "Win32"; }
  std::unique_ptr<IMessageLoop> CreateMessageLoop() const override { return std::make_unique<TWinMessageLoop>(); }
  std::unique_ptr<IUi> CreateUi() const override { return std::make_unique<TWinUi>(); }
  bool WaitUntil(const std::function<bool()>& APredicate) const override { return ::WaitUntil(APredicate); }
  void HandleWaitingMessages() const override { ::HandleWaitingMessages(); }

  TBounds FrameOf(const IForm* AForm) const override { return BoundsOf(WindowRect(H(AForm))); }
  TBounds WorkAreaOf(const IForm* AForm) const override {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(H(AForm), MONITOR_DEFAULTTONEAREST), &monitor);
    return BoundsOf(monitor.rcWork);
  }
  void MoveFrame(IForm* AForm, int ALeft, int ATop) const override {
    SetWindowPos(H(AForm), nullptr, ALeft, ATop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  TBounds NativeClientOf(const IForm* AForm) const override {
    RECT client{};
    GetClientRect(H(AForm), &client);
    return BoundsOf(client);
  }
  bool Sizeable(const IForm* AForm) const override { return (StyleOf(H(AForm)) & WS_THICKFRAME) != 0; }
  bool FixedAtItsSize(const IForm* AForm) const override { return !(StyleOf(H(AForm)) & WS_THICKFRAME); }
  TFrameButtons FrameButtonsOf(const IForm* AForm) const override {
    const LONG_PTR style = StyleOf(H(AForm));
    // The close box comes with the system menu.
    return {(style & WS_CAPTION) == WS_CAPTION, (style & WS_SYSMENU) != 0, (style & WS_SYSMENU) != 0,
            (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0};
  }
  bool OnScreen(const IControl* AControl) const override { return IsWindowVisible(H(AControl)) != FALSE; }
  bool KeptAbove(const IForm* AWindow, const IForm* AOwner) const override {
    return GetWindow(H(AWindow), GW_OWNER) == H(AOwner);
  }
  TFill FillOf(const IControl* AControl) const override {
    const TSnapshot snapshot(H(AControl));
    const COLORREF middle = snapshot.At(snapshot.Width() / 2, snapshot.Height() / 2);
    if (middle == GetSysColor(COLOR_BTNFACE)) return TFill::ButtonFace;
    if (middle == GetSysColor(COLOR_WINDOW)) return TFill::Window;
    return TFill::Other;
  }

  void ClickCloseBox(IForm* AForm) const override { SendMessageW(H(AForm), WM_SYSCOMMAND, SC_CLOSE, 0); }
  bool RunsModallyOver(const IForm* AWindow, const IForm* AOver) const override {
    return !IsWindowEnabled(H(AOver)) && GetWindow(H(AWindow), GW_OWNER) == H(AOver);
  }
  bool Provoke(IForm* AForm, std::uint32_t AMessage) const override {
    HWND window = H(AForm);
    const auto previous = AForm->OnWindowMessage;
    // Focus and activation are real only for the active window; what coming
    // to the front reports is not the case's. (A minimise of the active
    // window takes its focus too, as it should, so that one is left as it is.)
    bool active = true;
    if (AMessage == WinMsg::KillFocus || AMessage == WinMsg::ActivateApp) {
      AForm->OnWindowMessage = nullptr;
      SetForegroundWindow(window);
      active = ::WaitUntil([window] { return GetForegroundWindow() == window; });
      ::HandleWaitingMessages();
    }
    bool reported = false, arrived = false;
    AForm->OnWindowMessage = [&](std::uint32_t AReported) {
      if (AReported == AMessage && !reported) {
        reported = true;
        arrived = AMessage != WinMsg::SysCommand || IsIconic(window);
      }
      if (previous) previous(AReported);
    };
    if (!active) {
      AForm->OnWindowMessage = previous;
      return false;
    }
    if (AMessage == WinMsg::Moving) {
      RECT rect = WindowRect(window);
      SendMessageW(window, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rect));
    } else if (AMessage == WinMsg::KillFocus) {
      // The form's own focus goes to one of its controls.
      SetFocus(window);
      SetFocus(GetWindow(window, GW_CHILD));
    } else if (AMessage == WinMsg::ActivateApp) {
      // Another thread's window takes the activation: that is another application's.
      HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      std::thread other([done] {
        HWND window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        SetForegroundWindow(window);
        while (MsgWaitForMultipleObjects(1, &done, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
          MSG message;
          while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        DestroyWindow(window);
      });
      ::WaitUntil([&] { return reported; });
      SetEvent(done);
      other.join();
      CloseHandle(done);
    } else if (AMessage == WinMsg::SysCommand) {
      SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    const bool came = ::WaitUntil([&] { return reported; });
    AForm->OnWindowMessage = previous;
    return came && arrived;
  }

  std::string ProgramSkin() const override { return ResourceBytes(L"MI_SKIN"); }
  void ResetSkin() const override { TWinSkin::Set(""); }
  bool DrawnInSkinColours(const IControl* AControl) const override {
    return (StyleOf(H(AControl)) & BS_TYPEMASK) == BS_OWNERDRAW;
  }
  bool ShowActive(IForm* AForm) const override {
    AForm->Show();
    return ::WaitUntil([AForm] { return GetForegroundWindow() == H(AForm); });
  }
  void PressKey(int AVirtualKey) const override { ::PressKey(static_cast<UINT>(AVirtualKey)); }
  void ReleaseKey(int AVirtualKey) const override { ::ReleaseKey(static_cast<UINT>(AVirtualKey)); }
  void PressMouse(IControl* AAt, int AX, int AY) const override { ::PressMouse(H(AAt), AX, AY); }
  void ReleaseMouse(IControl* AAt, int AX, int AY) const override { ::ReleaseMouse(H(AAt), AX, AY); }
  bool InTabOrder(const IControl* AControl) const override { return (StyleOf(H(AControl)) & WS_TABSTOP) != 0; }
};

}  // namespace

std::vector<TUiBackendParam> UiBackends() {
  static const TWinUiBackend backend;
  return {{&backend}};
}
