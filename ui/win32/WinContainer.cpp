/*
 * Runs the windows that hold other controls. WindowProc recovers the owner from the window's user
 * data and passes messages to Handle, which lets the owner answer first, then routes notifications
 * to the child they came from, paints the background or lays out the children. Layout works on
 * FEntries, the list that Align maintains: Realign places its controls again on a size change, an
 * Align call or a change to an aligned child. Colours are looked up through the skin and the chain
 * of parent containers.
 */
#include "ui/win32/WinContainer.h"

#include <algorithm>
#include <stdexcept>

#include "ui/win32/WinControl.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinGuard.h"
#include "ui/win32/WinSkin.h"

namespace {

constexpr wchar_t kFormClass[] = L"TillwrightForm";
constexpr wchar_t kChildClass[] = L"TillwrightPanel";

ATOM Register(const wchar_t* AName, WNDPROC AProcedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = AProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.lpszClassName = AName;
  const ATOM atom = RegisterClassExW(&windowClass);
  if (!atom) throw std::runtime_error("A window class cannot be registered");
  return atom;
}

IWinControl* ChildOf(LPARAM AWindow) { return WinControlOf(reinterpret_cast<HWND>(AWindow)); }

}  // namespace

// The static registers the class once, on the first call; if Register throws, the next call tries
// again.
const wchar_t* TWinContainer::FormClass() {
  static const ATOM registered = Register(kFormClass, &TWinContainer::WindowProc);
  (void)registered;
  return kFormClass;
}

const wchar_t* TWinContainer::ChildClass() {
  static const ATOM registered = Register(kChildClass, &TWinContainer::WindowProc);
  (void)registered;
  return kChildClass;
}

COLORREF TWinContainer::Background() const {
  const TWinControlCore& core = FOwner.Core();
  if (const auto skin = TWinSkin::Background({core.SkinSection(), core.Name(), {}, {}})) return *skin;
  // A parent's answer is final, so FColour matters only in a container with no parent container.
  if (const TWinContainer* parent = core.Place().Container) return parent->Background();
  return FColour ? *FColour : GetSysColor(COLOR_WINDOW);
}

// The container keeps ownership, and callers must not delete the brush. It is replaced only when
// the colour changes, and a brush returned earlier becomes invalid then.
HBRUSH TWinContainer::BackgroundBrush() const {
  const COLORREF colour = Background();
  if (!FBrush || colour != FBrushColour) {
    FBrush.reset(CreateSolidBrush(colour));
    FBrushColour = colour;
  }
  return FBrush.get();
}

void TWinContainer::SetColour(std::optional<COLORREF> AColour) {
  FColour = AColour;
  if (HWND window = FOwner.Window()) InvalidateShown(window, TRUE);
}

std::optional<COLORREF> TWinContainer::BottomLine() const {
  const TWinControlCore& core = FOwner.Core();
  const std::vector<TSkinColour> line =
      TWinSkin::Sheet().Colours({core.SkinSection(), core.Name(), {}, {}}, {"border-bottom"});
  if (!line.empty()) return ToColorRef(line.front());
  // A page fills its page control, so it draws the control's line.
  const TWinContainer* parent = core.Place().Container;
  if (parent && dynamic_cast<IPageControl*>(core.Place().Parent)) return parent->BottomLine();
  return std::nullopt;
}

void TWinContainer::PaintBackground(HDC ADC) const {
  RECT client;
  GetClientRect(FOwner.Window(), &client);
  FillRect(ADC, &client, BackgroundBrush());
  if (const auto line = BottomLine()) {
    RECT bottom = client;
    // At least one pixel, drawn over the lowest rows of the background just filled.
    bottom.top = bottom.bottom - std::max(1, ToDevice(1, FOwner.Core().Dpi()));
    TGdi<HBRUSH> brush(CreateSolidBrush(*line));
    FillRect(ADC, &bottom, brush.get());
  }
}

void TWinContainer::Align(IControl& AControl, TAlign AAlign, const TMargins& AMargins) {
  const auto entry = std::find_if(FEntries.begin(), FEntries.end(),
                                  [&AControl](const TEntry& AEntry) { return AEntry.Control == &AControl; });
  // A control has one entry at most. Aligning it again edits that entry in place, so it keeps its
  // turn in the stacking order; releasing it and aligning it again moves it to the end.
  if (entry != FEntries.end()) {
    if (AAlign == TAlign::alNone) {
      FEntries.erase(entry);
    } else {
      entry->Align = AAlign;
      entry->Margins = AMargins;
    }
  } else if (AAlign != TAlign::alNone) {
    FEntries.push_back({&AControl, AAlign, AMargins});
  }
  Realign();
}

void TWinContainer::ChildChanged(IControl& AControl) {
  if (std::any_of(FEntries.begin(), FEntries.end(),
                  [&AControl](const TEntry& AEntry) { return AEntry.Control == &AControl; }))
    Realign();
}

void TWinContainer::Realign() {
  HWND window = FOwner.Window();
  // Moving a child can report back through ChildChanged and start this again; FAligning stops that
  // nested pass.
  if (FAligning || !window || FEntries.empty()) return;
  FAligning = true;
  RECT client;
  GetClientRect(window, &client);
  const TBounds area = ToDesign(client, FOwner.Core().Dpi());
  // The room still free, in design units. With 400 by 300, a top control 40 high, a bottom one 30
  // high and a right one 100 wide, all without margins, leave the client control at (0, 40) with
  // 300 by 230.
  int left = 0, top = 0, right = area.Width, bottom = area.Height;
  const auto place = [](IControl* AControl, int ALeft, int ATop, int AWidth, int AHeight) {
    // Margins can exceed the room left, which would give a negative size.
    AControl->SetBounds({ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0)});
  };
  // Sides first, in the order a Windows parent aligns them; the client control last.
  for (TAlign side : {TAlign::alTop, TAlign::alBottom, TAlign::alRight, TAlign::alClient}) {
    for (const TEntry& entry : FEntries) {
      IControl* control = entry.Control;
      if (entry.Align != side || !control->Visible()) continue;
      const TMargins& m = entry.Margins;
      const TBounds bounds = control->Bounds();
      switch (side) {
        case TAlign::alTop:
          place(control, left + m.Left, top + m.Top, right - left - m.Left - m.Right, bounds.Height);
          // Margins add up and do not overlap: margins of 4 and 6 round a height of 20 use up 30.
          top += m.Top + bounds.Height + m.Bottom;
          break;
        case TAlign::alBottom:
          place(control, left + m.Left, bottom - m.Bottom - bounds.Height, right - left - m.Left - m.Right,
                bounds.Height);
          bottom -= m.Top + bounds.Height + m.Bottom;
          break;
        case TAlign::alRight:
          place(control, right - m.Right - bounds.Width, top + m.Top, bounds.Width, bottom - top - m.Top - m.Bottom);
          right -= m.Left + bounds.Width + m.Right;
          break;
        default:
          place(control, left + m.Left, top + m.Top, right - left - m.Left - m.Right, bottom - top - m.Top - m.Bottom);
          break;
      }
    }
  }
  FAligning = false;
}

LRESULT CALLBACK TWinContainer::WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
    // CreateWindowExW must be given an IWinControl pointer, as the void pointer is cast back to
    // exactly that type. Messages before this one find no owner and get the default handling.
    SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<IWinControl*>(GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  TWinContainer* container = owner ? owner->Container() : nullptr;
  if (!container) return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  return RunGuarded([&] { return container->Handle(AWindow, AMessage, AWParam, ALParam); });
}

LRESULT TWinContainer::Handle(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  LRESULT result = 0;
  if (FOwner.ContainerMessage(AMessage, AWParam, ALParam, result)) return result;
  switch (AMessage) {
    case WM_COMMAND:
      // Menu and accelerator commands carry no window, so they go to the default handling.
      if (IWinControl* child = ALParam ? ChildOf(ALParam) : nullptr) {
        child->Command(HIWORD(AWParam));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(ALParam);
      if (IWinControl* child = WinControlOf(item->hwndItem)) return child->DrawItem(*item) ? TRUE : FALSE;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      if (IWinControl* child = ChildOf(ALParam)) {
        // A null brush leaves the colours to the system.
        if (HBRUSH brush = child->ControlColour(reinterpret_cast<HDC>(AWParam)))
          return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(AWParam));
      // Tells Windows the background is done, so it is not erased again.
      return TRUE;
    case WM_PRINTCLIENT:
      PaintBackground(reinterpret_cast<HDC>(AWParam));
      return 0;
    case WM_SIZE:
      Realign();
      break;
    default:
      break;
  }
  result = DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  // Reached only by messages that went through the default handling, not by those answered above.
  FOwner.ContainerMessageHandled(AMessage);
  return result;
}
