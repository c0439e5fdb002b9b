#include "ui/win32/WinControlEvents.h"

#include <windowsx.h>

#include <mutex>
#include <unordered_map>
#include <utility>

#include "ui/EventHandler.h"
#include "ui/win32/WinContainer.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinGuard.h"

namespace {

// Each subclassed window's control and the procedure it had before, kept in
// the process rather than on the window: a window property is a round trip to
// the Wine server on every read (tens of microseconds), and the common
// controls' own subclassing reads several per message, which made a message
// to a control cost a hundred times one to a plain window.
struct TSubclass {
  // Null once the control has let go of its window: the procedure only
  // passes messages on.
  IWinControl* Control = nullptr;
  WNDPROC Previous = nullptr;
};

std::mutex gSubclassLock;
std::unordered_map<HWND, TSubclass> gSubclasses;

bool FindSubclass(HWND AWindow, TSubclass& AFound) {
  const std::lock_guard lock(gSubclassLock);
  const auto found = gSubclasses.find(AWindow);
  if (found == gSubclasses.end()) return false;
  AFound = found->second;
  return true;
}

LRESULT CALLBACK SubclassProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam);

// Gives the window its own procedure back when no one has subclassed it over
// this one; otherwise this one stays in the chain, passing messages on, until
// the window goes (AGoing: it is going now, and its entry with it).
void Unsubclass(HWND AWindow, bool AGoing) {
  const std::lock_guard lock(gSubclassLock);
  const auto found = gSubclasses.find(AWindow);
  if (found == gSubclasses.end()) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(AWindow, GWLP_WNDPROC)) == &SubclassProc) {
    SetWindowLongPtrW(AWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.Previous));
    gSubclasses.erase(found);
  } else if (AGoing) {
    gSubclasses.erase(found);
  } else {
    found->second.Control = nullptr;
  }
}

class TEvents {
 public:
  TEvents(IWinControl& AControl, WNDPROC APrevious, HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam)
      : FControl(AControl),
        FEvents(AControl.Control()),
        FPrevious(APrevious),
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
        Unsubclass(FWindow, true);
        return Default();
      }
      default:
        return Default();
    }
  }


 private:
  TWinInput& Input() { return FControl.Core().Input(); }
  LRESULT Default() { return CallWindowProcW(FPrevious, FWindow, FMessage, FWParam, FLParam); }
  LRESULT Native(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    return CallWindowProcW(FPrevious, FWindow, AMessage, AWParam, ALParam);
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
  WNDPROC FPrevious;
  HWND FWindow;
  UINT FMessage;
  WPARAM FWParam;
  LPARAM FLParam;
};

LRESULT CALLBACK SubclassProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  TSubclass subclass;
  if (!FindSubclass(AWindow, subclass)) return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  if (!subclass.Control) {
    if (AMessage == WM_NCDESTROY) Unsubclass(AWindow, true);
    return CallWindowProcW(subclass.Previous, AWindow, AMessage, AWParam, ALParam);
  }
  TEvents events(*subclass.Control, subclass.Previous, AWindow, AMessage, AWParam, ALParam);
  return RunGuarded([&events] { return events.Handle(); });
}

}  // namespace

void InstallControlEvents(IWinControl& AControl) {
  HWND window = AControl.Core().Handle();
  const std::lock_guard lock(gSubclassLock);
  TSubclass& subclass = gSubclasses[window];
  subclass.Control = &AControl;
  // Installed again on a window that still has it: the chain stays as it is.
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (subclass.Previous && current == &SubclassProc) return;
  subclass.Previous = current;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
}

void UninstallControlEvents(HWND AWindow) { Unsubclass(AWindow, false); }

IWinControl* SubclassedControlOf(HWND AWindow) {
  TSubclass subclass;
  return FindSubclass(AWindow, subclass) ? subclass.Control : nullptr;
}

void ForgetSubclassedControl(HWND AWindow) {
  const std::lock_guard lock(gSubclassLock);
  const auto found = gSubclasses.find(AWindow);
  if (found != gSubclasses.end()) found->second.Control = nullptr;
}
