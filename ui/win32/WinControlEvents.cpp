#include "ui/win32/WinControlEvents.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

#include "ui/EventHandler.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinGuard.h"

namespace {

constexpr UINT_PTR kSubclassId = 1;

class TEvents {
 public:
  TEvents(IWinControl& AControl, HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam)
      : FControl(AControl),
        FEvents(AControl.Control()),
        FWindow(AWindow),
        FMessage(AMessage),
        FWParam(AWParam),
        FLParam(ALParam) {}

  LRESULT Handle() {
    switch (FMessage) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        return MouseDown();
      case WM_LBUTTONUP:
        return MouseUp();
      case WM_CAPTURECHANGED:
        if (!FControl.NativeClick()) Input().Pressed = false;
        return Default();
      case WM_KEYDOWN:
        return KeyDown();
      case WM_CHAR:
        return Char();
      case WM_KEYUP:
        return KeyUp();
      case WM_SETCURSOR:
        if (FControl.Core().Cursor() == TCursorKind::crHandPoint && LOWORD(FLParam) == HTCLIENT) {
          ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        return Default();
      case WM_MOUSEMOVE:
        return MouseMove();
      case WM_MOUSELEAVE:
        Input().Hover = false;
        FControl.HoverChanged();
        return Default();
      case WM_ERASEBKGND:
        return FControl.PaintsEverything() ? TRUE : Default();
      case WM_PAINT:
        return FControl.DrawsOverNative() ? PaintOverNative() : Default();
      case WM_PRINTCLIENT:
        return PrintOverNative();
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_UPDATEUISTATE: {
        const LRESULT result = Default();
        if (Alive()) FControl.FocusLookChanged();
        return result;
      }
      case WM_WINDOWPOSCHANGED:
        return PositionChanged();
      case WM_NCDESTROY: {
        FControl.Core().WindowDestroyed();
        RemoveWindowSubclass(FWindow, &Proc, kSubclassId);
        return Default();
      }
      default:
        return Default();
    }
  }

  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR, DWORD_PTR AData) {
    auto* control = reinterpret_cast<IWinControl*>(AData);
    TEvents events(*control, AWindow, AMessage, AWParam, ALParam);
    return RunGuarded([&events] { return events.Handle(); });
  }

 private:
  TWinInput& Input() { return FControl.Core().Input(); }
  LRESULT Default() { return DefSubclassProc(FWindow, FMessage, FWParam, FLParam); }
  LRESULT Native(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    return DefSubclassProc(FWindow, AMessage, AWParam, ALParam);
  }
  // Handlers may destroy the control's window (and with it the control).
  bool Alive() const { return IsWindow(FWindow) && WinControlOf(FWindow) == &FControl; }
  void After(std::uint32_t AMessage, std::uint64_t AWParam) {
    if (!FEvents.OnAfterMessage) return;
    IControl& events = FEvents;
    RunEventHandler([&events, AMessage, AWParam] { events.OnAfterMessage(AMessage, AWParam); });
  }

  LRESULT MouseDown() {
    const LRESULT result = Default();
    if (!Alive()) return result;
    if (!FControl.NativeClick()) {
      SetCapture(FWindow);
      Input().Pressed = true;
    }
    RunEventHandler(FEvents.OnMouseDown);
    return result;
  }

  LRESULT MouseUp() {
    const bool pressed = std::exchange(Input().Pressed, false);
    // A button clicks here, inside its own handling (BN_CLICKED).
    const LRESULT result = Default();
    if (!Alive()) return result;
    if (!FControl.NativeClick()) {
      if (GetCapture() == FWindow) ReleaseCapture();
      RECT client;
      GetClientRect(FWindow, &client);
      const POINT at{GET_X_LPARAM(FLParam), GET_Y_LPARAM(FLParam)};
      if (pressed && PtInRect(&client, at)) RunEventHandler(FEvents.OnClick);
      if (!Alive()) return result;
    }
    After(WM_LBUTTONUP, 0);
    return result;
  }

  LRESULT KeyDown() {
    Input().LastKeyDown = static_cast<UINT>(FWParam);
    if (FWParam == VK_TAB) {
      HWND top = GetAncestor(FWindow, GA_ROOT);
      const bool back = GetKeyState(VK_SHIFT) < 0;
      // The keyboard is in use: from now on the window shows where the focus
      // is, as a dialog does once the Tab key has been pressed in it.
      SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      if (HWND next = GetNextDlgTabItem(top, FWindow == top ? nullptr : FWindow, back ? TRUE : FALSE)) ::SetFocus(next);
      return 0;
    }
    // A button's blank press comes from the blank character (see Char).
    if (FControl.NativeClick() && FWParam == VK_SPACE) return 0;
    return Default();
  }

  LRESULT Char() {
    // The Tab moved the focus on its key; it types nothing.
    if (FWParam == '\t') return 0;
    char typed = 0;
    const bool ascii = FWParam > 0 && FWParam < 0x80;
    if (ascii && FEvents.OnKeyPress) {
      typed = static_cast<char>(FWParam);
      IControl& events = FEvents;
      RunEventHandler([&events, &typed] { events.OnKeyPress(typed); });
      if (!Alive()) return 0;
      if (typed == 0) return 0;
    } else if (ascii) {
      typed = static_cast<char>(FWParam);
    } else {
      // Beyond ASCII a character has no single byte to hand over.
      return Default();
    }
    if (!FControl.NativeClick()) return Native(WM_CHAR, static_cast<unsigned char>(typed), FLParam);
    if (typed == ' ') {
      // Pressed now, clicked when the key that typed the blank comes up.
      Input().PendingRelease = Input().LastKeyDown;
      return Native(WM_KEYDOWN, VK_SPACE, FLParam);
    }
    if (typed == '\r' && FControl.ClicksOnEnter()) {
      Native(WM_KEYDOWN, VK_SPACE, FLParam);
      if (Alive()) Native(WM_KEYUP, VK_SPACE, FLParam | (3u << 30));
      return 0;
    }
    return Native(WM_CHAR, static_cast<unsigned char>(typed), FLParam);
  }

  LRESULT KeyUp() {
    const UINT key = static_cast<UINT>(FWParam);
    LRESULT result = 0;
    if (!FControl.NativeClick()) {
      result = Default();
    } else if (Input().PendingRelease != 0 && Input().PendingRelease == key) {
      Input().PendingRelease = 0;
      result = Native(WM_KEYUP, VK_SPACE, FLParam);
    } else if (key != VK_SPACE) {
      result = Default();
    }
    if (Alive() && (key == VK_RETURN || key == VK_SPACE)) After(WM_KEYUP, key);
    return result;
  }

  // The native picture goes through the control's print, which draws what a
  // paint would, and the mark over it; a partial repaint redraws both in its clip.
  LRESULT PaintOverNative() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(FWindow, &paint);
    Native(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    if (Alive()) FControl.DrawOverNative(dc);
    EndPaint(FWindow, &paint);
    return 0;
  }

  LRESULT PrintOverNative() {
    const LRESULT result = Default();
    if (FControl.DrawsOverNative() && (FLParam & PRF_CLIENT) && Alive())
      FControl.DrawOverNative(reinterpret_cast<HDC>(FWParam));
    return result;
  }

  LRESULT MouseMove() {
    if (!Input().Hover) {
      Input().Hover = true;
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, FWindow, 0};
      TrackMouseEvent(&track);
      FControl.HoverChanged();
    }
    return Default();
  }

  LRESULT PositionChanged() {
    const LRESULT result = Default();
    const auto* position = reinterpret_cast<const WINDOWPOS*>(FLParam);
    const bool moved = (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
    const bool shownOrHidden = (position->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
    if (moved || shownOrHidden) {
      // An aligned control that was moved away from its side goes back there.
      if (TWinContainer* parent = FControl.Core().Place().Container) parent->ChildChanged(FControl.Control());
    }
    return result;
  }

  IWinControl& FControl;
  IControl& FEvents;
  HWND FWindow;
  UINT FMessage;
  WPARAM FWParam;
  LPARAM FLParam;
};

}  // namespace

void InstallControlEvents(IWinControl& AControl) {
  SetWindowSubclass(AControl.Core().Handle(), &TEvents::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(&AControl));
}

void UninstallControlEvents(HWND AWindow) { RemoveWindowSubclass(AWindow, &TEvents::Proc, kSubclassId); }
