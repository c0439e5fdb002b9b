// The Win32 backend as the UI contract meets it, under Wine's null graphics driver.
#include <windows.h>
// commctrl.h takes its types from windows.h.
#include <commctrl.h>

#include <thread>

#include "WinTestSupport.h"
#include "platform/win32/WinText.h"
#include "ui/win32/WicPictureDecoder.h"
#include "ui/win32/WinControlName.h"
#include "ui/win32/WinGauge.h"
#include "ui/win32/WinMessageLoop.h"
#include "ui_contract/UiContract.h"

namespace {

// A RECT's right and bottom lie just outside it, so plain differences give the size: (40, 30, 574,
// 382) becomes 534 by 352 at (40, 30).
TBounds BoundsOf(const RECT& ARect) {
  return {ARect.left, ARect.top, ARect.right - ARect.left, ARect.bottom - ARect.top};
}

RECT WindowRect(HWND AWindow) {
  RECT rect{};
  GetWindowRect(AWindow, &rect);
  return rect;
}

// Answers the contract's questions from the native windows themselves: styles, owners, pixels and
// messages, rather than what the controls say of themselves. It has no fields, so one const object
// can serve all cases.
class TWinUiBackend : public TUiBackend {
 public:
  std::string Name() const override { return "Win32"; }
  std::map<std::string, std::string> Exceptions() const override {
    return {{"ControlsContract.ATrailingAccelCharShowsNothing",
             "Wine's DrawText draws a trailing '&' (46 pixels against 38 without it) and the label measures and "
             "draws through DrawText; what Windows' own DrawText does with it only real Windows shows"}};
  }
  std::unique_ptr<IMessageLoop> CreateMessageLoop() const override { return std::make_unique<TWinMessageLoop>(); }
  std::unique_ptr<IUi> CreateUi() const override { return std::make_unique<TWinUi>(); }
  // The :: is needed here and in the other forwarding methods: without it the name would find the
  // member itself, which would call itself without end.
  bool WaitUntil(const std::function<bool()>& APredicate) const override { return ::WaitUntil(APredicate); }
  void HandleWaitingMessages() const override { ::HandleWaitingMessages(); }

  TBounds FrameOf(const IForm* AForm) const override { return BoundsOf(WindowRect(H(AForm))); }
  TBounds WorkAreaOf(const IForm* AForm) const override {
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first. The work area leaves out the
    // taskbar, and the nearest monitor is used even for a form placed off screen.
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(H(AForm), MONITOR_DEFAULTTONEAREST), &monitor);
    return BoundsOf(monitor.rcWork);
  }
  void MoveFrame(IForm* AForm, int ALeft, int ATop) const override {
    SetWindowPos(H(AForm), nullptr, ALeft, ATop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  TBounds NativeClientOf(const IForm* AForm) const override {
    // A client rectangle starts at (0, 0), so just the size tells anything.
    RECT client{};
    GetClientRect(H(AForm), &client);
    return BoundsOf(client);
  }
  bool Sizeable(const IForm* AForm) const override { return (StyleOf(H(AForm)) & WS_THICKFRAME) != 0; }
  bool FixedAtItsSize(const IForm* AForm) const override { return !(StyleOf(H(AForm)) & WS_THICKFRAME); }
  TFrameButtons FrameButtonsOf(const IForm* AForm) const override {
    // WS_CAPTION is made of two bits, one of which is WS_BORDER, so the whole mask is compared: a
    // window with a mere border would pass a test for non-zero.
    const LONG_PTR style = StyleOf(H(AForm));
    // The close box comes with the system menu.
    return {(style & WS_CAPTION) == WS_CAPTION, (style & WS_SYSMENU) != 0, (style & WS_SYSMENU) != 0,
            (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0};
  }
  // True only if the window's parents are visible too; being covered by another window does not
  // count against it.
  bool OnScreen(const IControl* AControl) const override { return IsWindowVisible(H(AControl)) != FALSE; }
  // Windows keeps an owned window above its owner, so ownership is what is checked.
  bool KeptAbove(const IForm* AWindow, const IForm* AOwner) const override {
    return GetWindow(H(AWindow), GW_OWNER) == H(AOwner);
  }
  TFill FillOf(const IControl* AControl) const override {
    const TSnapshot snapshot(H(AControl));
    // Samples the middle pixel alone, so it suits controls with nothing drawn there. If a theme
    // gives both system colours the same value, the answer is ButtonFace.
    const COLORREF middle = snapshot.At(snapshot.Width() / 2, snapshot.Height() / 2);
    if (middle == GetSysColor(COLOR_BTNFACE)) return TFill::ButtonFace;
    if (middle == GetSysColor(COLOR_WINDOW)) return TFill::Window;
    return TFill::Other;
  }

  // Sent, not posted, so the form has dealt with the close command by the time this returns.
  void ClickCloseBox(IForm* AForm) const override { SendMessageW(H(AForm), WM_SYSCOMMAND, SC_CLOSE, 0); }
  bool RunsModallyOver(const IForm* AWindow, const IForm* AOver) const override {
    // Ownership alone would also hold for a modeless window; the disabled owner is what makes it
    // modal.
    return !IsWindowEnabled(H(AOver)) && GetWindow(H(AWindow), GW_OWNER) == H(AOver);
  }
  // Causes one window message the way the system would and tells whether the form reported it. The
  // form's handler is replaced for the duration and put back on each way out. False means that the
  // window could not be activated, that no report came in time, or that a minimise was reported
  // before the window was minimised.
  bool Provoke(IForm* AForm, std::uint32_t AMessage) const override {
    HWND window = H(AForm);
    const auto previous = AForm->OnWindowMessage;
    // Focus and activation are real only for the active window; what coming
    // to the front reports is not the case's. (A minimise of the active
    // window takes its focus too, as it should, so that one is left as it is.)
    bool active = true;
    if (AMessage == WinMsg::KillFocus || AMessage == WinMsg::ActivateApp) {
      // Silenced while the window comes to the front, and the waiting messages are handled before
      // the recording handler goes in, so that a report caused by the preparation is not taken for
      // the one asked for.
      AForm->OnWindowMessage = nullptr;
      SetForegroundWindow(window);
      active = ::WaitUntil([window] { return GetForegroundWindow() == window; });
      ::HandleWaitingMessages();
    }
    bool reported = false, arrived = false;
    // Captures locals by reference, so it must not stay on the form after this method returns.
    AForm->OnWindowMessage = [&](std::uint32_t AReported) {
      if (AReported == AMessage && !reported) {
        reported = true;
        // Judged at the moment of the first report: for SysCommand the window must already be
        // minimised by then, and looking later would miss a report that came too early.
        arrived = AMessage != WinMsg::SysCommand || IsIconic(window);
      }
      if (previous) previous(AReported);
    };
    if (!active) {
      AForm->OnWindowMessage = previous;
      return false;
    }
    if (AMessage == WinMsg::Moving) {
      // WM_MOVING carries a pointer to the proposed frame, which the receiver may change, so it
      // gets a copy of the real one.
      RECT rect = WindowRect(window);
      SendMessageW(window, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&rect));
    } else if (AMessage == WinMsg::KillFocus) {
      // The form's own focus goes to one of its controls.
      SetFocus(window);
      // The focus was put on the form itself just before, so that it has one to lose; it now moves
      // to the form's first child in Z order.
      SetFocus(GetWindow(window, GW_CHILD));
    } else if (AMessage == WinMsg::ActivateApp) {
      // Another thread's window takes the activation: that is another application's.
      HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      // Windows belong to the thread that made them, so this thread has to create its window,
      // handle its messages and destroy it.
      std::thread other([done] {
        HWND window = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        SetForegroundWindow(window);
        // WAIT_OBJECT_0 + 1 means that messages are waiting. The event, the 60-second timeout or
        // an error ends the loop, so the thread cannot hang for ever.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
          MSG message;
          while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        DestroyWindow(window);
      });
      ::WaitUntil([&] { return reported; });
      // The order counts: signal, wait for the thread to end, and only then close the handle it
      // was waiting on.
      SetEvent(done);
      other.join();
      CloseHandle(done);
    } else if (AMessage == WinMsg::SysCommand) {
      SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    // Returns at once if the report has already come, as it does for messages handled inside
    // SendMessageW.
    const bool came = ::WaitUntil([&] { return reported; });
    AForm->OnWindowMessage = previous;
    return came && arrived;
  }

  std::string ProgramSkin() const override { return ResourceBytes(L"MI_SKIN"); }
  void ResetSkin() const override { TWinSkin::Set(""); }
  bool DrawnInSkinColours(const IControl* AControl) const override {
    // Reads the button type field, so the answer has a meaning for buttons and check boxes only.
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

  // Null is passed through, so that a control that does not exist compares equal to no window.
  const void* NativeOf(const IControl* AControl) const override { return AControl ? H(AControl) : nullptr; }
  const void* NativeParentOf(const IControl* AControl) const override { return GetParent(H(AControl)); }
  const void* FindByName(const IForm* AForm, const std::string& AName) const override {
    return FindControlWindow(H(AForm), AName);
  }
  bool IsNativeKind(const IControl* AControl, TKind AKind) const override {
    const std::wstring name = ClassOf(H(AControl));
    // Windows compares class names without regard to case, and so does this.
    const auto is = [&name](const wchar_t* AClass) { return _wcsicmp(name.c_str(), AClass) == 0; };
    switch (AKind) {
      case TKind::PageControl:
      case TKind::Page:
      case TKind::Panel:
        // These kinds share one window class, so a match does not tell them apart; the same goes
        // for the groups below.
        return is(L"TillwrightPanel");
      case TKind::Label:
      case TKind::WebLink:
      case TKind::Image:
      case TKind::Gauge:
        return is(L"Static");
      case TKind::CheckBox:
      case TKind::Button:
        return is(L"Button");
      case TKind::Marquee:
        // An ordinary progress bar has the same class, so the marquee style is checked as well.
        return is(PROGRESS_CLASSW) && (StyleOf(H(AControl)) & PBS_MARQUEE);
      case TKind::Memo:
        return is(L"Edit");
    }
    return false;
  }
  TBounds NativeBoundsOf(const IControl* AControl) const override {
    RECT rect = WindowRect(H(AControl));
    // Turns screen coordinates into the parent's. The rectangle is passed as two points, its
    // top-left and bottom-right corners.
    MapWindowPoints(HWND_DESKTOP, GetParent(H(AControl)), reinterpret_cast<POINT*>(&rect), 2);
    return BoundsOf(rect);
  }
  void MoveNatively(IControl* AControl, const TBounds& ABounds) const override {
    // Moves the window by its handle, past the control's own interface, as a change from outside
    // would.
    SetWindowPos(H(AControl), nullptr, ABounds.Left, ABounds.Top, ABounds.Width, ABounds.Height, SWP_NOZORDER);
  }
  TDrawnFont DrawnFontOf(const IControl* AControl) const override {
    HWND window = H(AControl);
    HFONT handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    GetObjectW(handle, sizeof(logical), &logical);
    // This is the face asked for; the one the system picked may be a substitute, so the name
    // returned comes from GetTextFaceW.
    EXPECT_STREQ(logical.lfFaceName, L"Tahoma");
    TEXTMETRICW metrics{};
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, handle);
    GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE] = {};
    const int length = GetTextFaceW(dc, LF_FACESIZE, face);
    // The font belongs to the control: it is taken out of the device context and not deleted.
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    std::string family;
    // The length counts the closing null, so "Tahoma" gives 7 and six characters are copied.
    for (int i = 0; i + 1 < length; ++i) family += static_cast<char>(face[i]);
    // The height without internal leading is the font's em size: a height of 13 with a leading of
    // 2 gives 11.
    return {family, static_cast<int>(metrics.tmHeight - metrics.tmInternalLeading), static_cast<int>(metrics.tmHeight),
            logical.lfWeight >= FW_BOLD, logical.lfUnderline != 0};
  }
  // SS_LEFT is 0 and is the left-aligned type that wraps, so the field must be masked and
  // compared.
  bool WrapsNatively(const ILabel* ALabel) const override { return (StyleOf(H(ALabel)) & SS_TYPEMASK) == SS_LEFT; }
  std::string GaugeTextOf(const IGauge* AGauge) const override {
    const auto* gauge = dynamic_cast<const TWinGauge*>(AGauge);
    // The text for a foreign gauge makes a failed comparison explain itself.
    return gauge ? gauge->Text() : std::string("(not a TWinGauge)");
  }
  TMemoLook MemoLookOf(const IMemo* AMemo) const override {
    const LONG_PTR style = StyleOf(H(AMemo));
    // An edit control wraps its lines when it lacks ES_AUTOHSCROLL, hence the negation.
    return {static_cast<int>(SendMessageW(H(AMemo), EM_GETLINECOUNT, 0, 0)), (style & ES_READONLY) != 0,
            !(style & ES_AUTOHSCROLL), (style & WS_VSCROLL) != 0, (style & WS_HSCROLL) != 0};
  }
  TPictureRef SolidPicture(int AWidth, int AHeight) const override {
    // Pure red is what ShowsAPicture looks for, so the two must change together.
    return TWicPictureDecoder().DecodePng(SolidPng(AWidth, AHeight, RGB(255, 0, 0)));
  }
  TPixels PixelsOf(const IControl* AControl) const override {
    const TSnapshot shot(H(AControl));
    TPixels pixels{shot.Width(), shot.Height(), {}};
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x) {
        const COLORREF colour = shot.At(x, y);
        // Packs a pixel as 0xRRGGBB, the reverse of COLORREF's order. Rows go in from the top, so
        // pixel (x, y) is at y * width + x.
        pixels.Rgb.push_back((GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
      }
    return pixels;
  }
  bool ShowsAPicture(const IImage* AImage) const override { return TSnapshot(H(AImage)).Count(RGB(255, 0, 0)) > 0; }
  bool HandOver(const IControl* AControl) const override {
    // What the system sends when the mouse moves over a window.
    HWND window = H(AControl);
    // Cleared first, so that a hand left by an earlier check cannot pass for this control's
    // answer.
    SetCursor(nullptr);
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // System cursors are shared and loading one again gives the same handle, so the handles can be
    // compared.
    return GetCursor() == LoadCursorW(nullptr, IDC_HAND);
  }
  static HWND HintWindow(IBalloonHint* AHint) {
    // Gives null both for a null hint and for one of another class; the callers that ask about
    // visibility or ownership then answer false.
    auto* hint = dynamic_cast<TWinBalloonHint*>(AHint);
    return hint ? hint->Window() : nullptr;
  }
  bool HintOnScreen(IBalloonHint* AHint) const override {
    HWND tip = HintWindow(AHint);
    return tip && IsWindowVisible(tip);
  }
  bool HintBelongsTo(IBalloonHint* AHint, const IForm* AForm) const override {
    HWND tip = HintWindow(AHint);
    return tip && GetWindow(tip, GW_OWNER) == H(AForm);
  }
  bool HintPointsBelow(IBalloonHint* AHint, const IControl* AAt) const override {
    // The stem stands on the balloon's top or bottom edge.
    const RECT control = WindowRect(H(AAt)), balloon = WindowRect(HintWindow(AHint));
    // The stem should touch the middle of the control's bottom edge: a control from x = 100 to 140
    // with its bottom at 50 gives (120, 50). The balloon must span that x and have its top or
    // bottom within two pixels of y = 50.
    const POINT stem{(control.left + control.right) / 2, control.bottom};
    return stem.x >= balloon.left && stem.x <= balloon.right &&
           (std::abs(balloon.top - stem.y) <= 2 || std::abs(balloon.bottom - stem.y) <= 2);
  }
  std::function<void()> AnswerBoxes(IUi& AUi, std::function<bool(const TSeenBox&)> AAnswer) const override {
    auto& ui = dynamic_cast<TWinUi&>(AUi);
    // Replaces the box on screen with a callback and keeps the presenter that was there. AAnswer
    // is captured by value, because the presenter outlives this call.
    TWinUi::TBoxPresenter previous = ui.SetBoxPresenter([AAnswer](const TWinUi::TBox& ABox) {
      TSeenBox seen;
      seen.Text = WideToUtf8(ABox.Text);
      seen.Title = WideToUtf8(ABox.Title);
      // Icon, buttons and default button are numbers in separate fields of Type, so each is masked
      // out before it is compared.
      seen.Question = (ABox.Type & MB_ICONMASK) == MB_ICONQUESTION;
      seen.Warning = (ABox.Type & MB_ICONMASK) == MB_ICONWARNING;
      seen.YesNo = (ABox.Type & MB_TYPEMASK) == MB_YESNO;
      seen.OkOnly = (ABox.Type & MB_TYPEMASK) == MB_OK;
      seen.FirstButtonDefault = (ABox.Type & MB_DEFMASK) == MB_DEFBUTTON1;
      seen.Owner = ABox.Owner;
      seen.CentredOnOwner = ABox.CentredOnOwner;
      const bool yes = AAnswer(seen);
      // A box with just an OK button returns IDOK whatever the callback answered.
      return seen.OkOnly ? IDOK : yes ? IDYES : IDNO;
    });
    // Puts the former presenter back when called. It holds the UI by reference, so it must be
    // called while that UI still exists.
    return [&ui, previous] { ui.SetBoxPresenter(previous); };
  }
};

}  // namespace

std::vector<TUiBackendParam> UiBackends() {
  // Static, because the parameter handed out holds its address and is used after this function has
  // returned.
  static const TWinUiBackend backend;
  return {{&backend}};
}
