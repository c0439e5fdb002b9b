/*
 * Runs a top-level window as a form: it makes and places the window, converts its sizes between
 * design and device pixels, shows it plainly or modally, and creates the controls on it. Closing
 * takes one path, whether from the close box, Close() or a modal result: WM_CLOSE reaches
 * ContainerMessage, which asks CloseQuery and hides the window without destroying it. ShowModal
 * pumps messages until that path hides the form or a result is set. While it runs, the main form's
 * window is disabled and remembered in FDisabledOwner, and Hide and the destructor both enable it
 * again.
 */
#include "ui/win32/WinForm.h"

#include <stdexcept>
#include <utility>

#include "platform/Exception.h"
#include "platform/win32/WinText.h"
#include "ui/EventHandler.h"
#include "ui/win32/WinButton.h"
#include "ui/win32/WinCheckBox.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinGauge.h"
#include "ui/win32/WinImage.h"
#include "ui/win32/WinLabel.h"
#include "ui/win32/WinMarquee.h"
#include "ui/win32/WinMemo.h"
#include "ui/win32/WinMessagePump.h"
#include "ui/win32/WinPageControl.h"
#include "ui/win32/WinPanel.h"
#include "ui/win32/WinPlacement.h"
#include "ui/win32/WinSkin.h"
#include "ui/win32/WinUi.h"
#include "ui/win32/WinWebLink.h"

namespace {

constexpr DWORD kSizeable = WS_THICKFRAME;

// A client rectangle starts at 0,0, so Left and Top come out as 0 and only the size tells
// anything. A client area of 600 by 450 at 144 dpi gives 400 by 300.
TBounds DesignSize(HWND AWindow) {
  RECT client;
  GetClientRect(AWindow, &client);
  return ToDesign(client, DpiOf(AWindow));
}

}  // namespace

TWinForm::TWinForm(const std::string& AName, TWinUi* AUi)
    : TWinControl(TWinPlace{this, nullptr, nullptr, nullptr}), FUi(AUi), FContainer(*this), FHint(*this) {
  // The last argument travels as a void pointer, so it is cast to IWinControl first: whoever reads
  // it back must use that same type, since a base class may sit at another address than the form.
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, TWinContainer::FormClass(), L"",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), static_cast<IWinControl*>(this));
  // Thrown before the form is registered with the skin: a constructor that throws gets no
  // destructor call to take it out again.
  if (!window) throw std::runtime_error("The window of form " + AName + " cannot be created");
  FCore.Attach(*this, window, AName, false);
  TWinSkin::AddForm(this, [this] { Restyle(); });
}

// The skin and the UI let go of the form first, so neither reaches it while it goes. The owner is
// enabled before the window is destroyed, so that the activation can return to it.
TWinForm::~TWinForm() {
  TWinSkin::RemoveForm(this);
  if (FUi && FUi->MainForm() == this) FUi->SetMainForm(nullptr);
  if (FDisabledOwner) EnableWindow(FDisabledOwner, TRUE);
  if (HWND window = FCore.Handle()) DestroyWindow(window);
}

// Position and size are those of the client area, the position in screen coordinates. SetBounds
// takes the same rectangle and adds the frame around it.
TBounds TWinForm::Bounds() const {
  HWND window = FCore.Handle();
  if (!window) return {};
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const int dpi = FCore.Dpi();
  TBounds bounds = DesignSize(window);
  bounds.Left = ToDesign(origin.x, dpi);
  bounds.Top = ToDesign(origin.y, dpi);
  return bounds;
}

void TWinForm::SetBounds(const TBounds& ABounds) {
  HWND window = FCore.Handle();
  const int dpi = FCore.Dpi();
  RECT rect = ToDevice(ABounds, dpi);
  AdjustWindowRectForDpi(rect, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                         static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinForm::SetVisible(bool AVisible) {
  if (AVisible)
    Show();
  else
    Hide();
}

std::string TWinForm::Caption() const {
  HWND window = FCore.Handle();
  // One more than the length, for the terminating null. The resize then cuts the buffer to what
  // was really copied: for a caption of 5 characters the buffer holds 6 and ends up as 5.
  std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()))));
  return WideToUtf8(caption);
}

void TWinForm::SetCaption(const std::string& ACaption) { SetWindowTextW(FCore.Handle(), Utf8ToWide(ACaption).c_str()); }

int TWinForm::ClientWidth() const { return DesignSize(FCore.Handle()).Width; }

int TWinForm::ClientHeight() const { return DesignSize(FCore.Handle()).Height; }

void TWinForm::SetClientSize(int AWidth, int AHeight) { ApplyClientSize(AWidth, AHeight); }

void TWinForm::SetOuterSize(int AWidth, int AHeight) {
  HWND window = FCore.Handle();
  const int dpi = FCore.Dpi();
  // This size includes the frame and the caption, so nothing is added to it, unlike in
  // ApplyClientSize.
  SIZE size{ToDevice(AWidth, dpi), ToDevice(AHeight, dpi)};
  FitIntoWorkArea(window, size);
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinForm::ApplyClientSize(int AWidth, int AHeight) {
  HWND window = FCore.Handle();
  const int dpi = FCore.Dpi();
  RECT rect{0, 0, ToDevice(AWidth, dpi), ToDevice(AHeight, dpi)};
  // The frame pushes left and top below zero, so the outer size is the distance between the edges,
  // not right and bottom alone.
  AdjustWindowRectForDpi(rect, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                         static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  // The top-left corner stays.
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinForm::ChangeStyle(DWORD ASet, DWORD AClear) {
  HWND window = FCore.Handle();
  // Measured before the style changes, as the size to be restored inside the new frame.
  const TBounds client = DesignSize(window);
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  // Bits are cleared before others are set, so a bit given in both stays set.
  style = (style & ~static_cast<LONG_PTR>(AClear)) | static_cast<LONG_PTR>(ASet);
  SetWindowLongPtrW(window, GWL_STYLE, style);
  // Another frame keeps the client area as it was: the new frame and its size
  // in one move, since under Wine each move costs several server round trips.
  const int dpi = FCore.Dpi();
  RECT rect{0, 0, ToDevice(client.Width, dpi), ToDevice(client.Height, dpi)};
  AdjustWindowRectForDpi(rect, static_cast<DWORD>(style), static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)),
                         dpi);
  // The system keeps using the old frame after a style change until SWP_FRAMECHANGED makes it
  // compute the frame anew.
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinForm::SetResizable(bool AResizable) {
  if (AResizable)
    ChangeStyle(kSizeable, 0);
  else
    ChangeStyle(0, kSizeable);
}

void TWinForm::SetBorderIcons(bool ASystemMenu, bool AMinimize, bool AMaximize) {
  // The close box comes with the system menu.
  const DWORD set =
      (ASystemMenu ? WS_SYSMENU : 0) | (AMinimize ? WS_MINIMIZEBOX : 0) | (AMaximize ? WS_MAXIMIZEBOX : 0);
  // Whatever is not asked for is cleared: with the system menu and the minimize box wanted, only
  // WS_MAXIMIZEBOX goes.
  ChangeStyle(set, (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX) & ~set);
}

void TWinForm::ApplySkin(const std::string& ASkin) { TWinSkin::Set(ASkin); }

void TWinForm::Restyle() {
  for (IWinControl* control : FWinControls) control->Restyle();
  FHint.Restyle();
  // A form not on screen is painted whole when it shows.
  HWND window = FCore.Handle();
  // This only marks the form and its children for painting; they paint when their WM_PAINT comes.
  if (window && IsWindowVisible(window))
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// For a change of a font that others inherit: controls with a font of their own are passed over,
// the others take their parent's again.
void TWinForm::ApplyInheritedFonts() {
  for (IWinControl* control : FWinControls)
    if (!control->Core().HasOwnFont()) control->Core().ApplyFont();
}

// Null without a UI or a main form, while the main form is hidden, and for the main form itself,
// which therefore cannot become its own owner or disable itself in a modal run.
HWND TWinForm::MainWindow() const {
  IForm* main = FUi ? FUi->MainForm() : nullptr;
  HWND window = main && main != this ? WinHandleOf(main) : nullptr;
  return window && IsWindowVisible(window) ? window : nullptr;
}

void TWinForm::PlaceOnFirstShow() {
  // The flag is set whatever the position kind, so a form shown again stays where the user left
  // it.
  if (std::exchange(FShownOnce, true)) return;
  HWND window = FCore.Handle();
  HWND main = MainWindow();
  if (FPosition == TFormPosition::poMainFormCenter && main) {
    CentreOnWindow(window, main);
    return;
  }
  // Without a main form on screen a form centres on the screen.
  if (FPosition != TFormPosition::poDesigned) CentreOnScreen(window);
}

void TWinForm::Show() {
  HWND window = FCore.Handle();
  // Owned by the main form, it stays above it and shares its taskbar button.
  if (HWND main = MainWindow()) SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main));
  // Placed while still hidden, so the form does not appear in one spot and jump to another.
  PlaceOnFirstShow();
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  UpdateWindow(window);
}

void TWinForm::Hide() {
  HWND window = FCore.Handle();
  // The owner comes back first, so that the activation returns to it.
  if (FDisabledOwner) {
    EnableWindow(FDisabledOwner, TRUE);
    // Forgotten once enabled, so that a second Hide or the destructor does not enable a window
    // that someone else has disabled since.
    FDisabledOwner = nullptr;
  }
  ShowWindow(window, SW_HIDE);
}

// Sent, not posted: the close has been agreed or refused when this returns, and SetModalResult
// relies on that when it looks at the window's visibility.
void TWinForm::Close() { SendMessageW(FCore.Handle(), WM_CLOSE, 0, 0); }

bool TWinForm::CloseQuery() {
  if (!OnCloseQuery) return true;
  // Starts as a refusal, so a handler that ends without an answer leaves the form open. Without
  // any handler the form may close.
  bool agreed = false;
  RunEventHandler([this, &agreed] { agreed = OnCloseQuery(); });
  return agreed;
}

// Returns once a result is set, the window is hidden or the program quits. With mrOk,
// SetModalResult stores it and closes the form, the loop sees the result and ends, and mrOk is
// returned. A close box click hides the window with the result still mrNone, which becomes
// mrCancel.
TModalResult TWinForm::ShowModal() {
  HWND window = FCore.Handle();
  if (IsWindowVisible(window)) throw EInvalidOperation("A window on screen cannot become modal");
  FModalResult = TModalResult::mrNone;
  HWND owner = MainWindow();
  // An owner that is already disabled, as by another modal run, is not recorded: enabling it again
  // is not this form's business.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    FDisabledOwner = owner;
  }
  // Set before the form shows, so a result given by a handler that runs during Show already closes
  // it.
  FInModalRun = true;
  Show();
  while (FModalResult == TModalResult::mrNone && IsWindowVisible(window) && !QuitReceived()) PumpMessage(true);
  FInModalRun = false;
  // The close box or Close() ends a modal run as a cancel.
  if (FModalResult == TModalResult::mrNone) FModalResult = TModalResult::mrCancel;
  // After an agreed close this changes nothing. When the loop ended because of a quit, the window
  // is still on screen and its owner disabled, and this puts both right.
  Hide();
  return FModalResult;
}

// Outside a modal run the result is only stored, and mrNone does not close anything. Within one,
// the loop in ShowModal cannot look at the result before this returns, so a refused close can
// still take it back.
void TWinForm::SetModalResult(TModalResult AResult) {
  FModalResult = AResult;
  if (!FInModalRun || AResult == TModalResult::mrNone) return;
  Close();
  // The close was refused: the modal run goes on.
  if (IsWindowVisible(FCore.Handle())) FModalResult = TModalResult::mrNone;
}

namespace {

// Posted to the form once its first paint is done.
constexpr UINT kFirstPaintDone = WM_APP + 0x51;

}  // namespace

bool TWinForm::ContainerMessage(UINT AMessage, WPARAM, LPARAM ALParam, LRESULT& AResult) {
  switch (AMessage) {
    case kFirstPaintDone:
      // Looked at again, since the handler may have been removed after the message was posted.
      if (OnFirstPaint) RunEventHandler([this] { OnFirstPaint(); });
      AResult = 0;
      return true;
    // Answered here even when the close is refused, because the default handling of WM_CLOSE
    // destroys the window.
    case WM_CLOSE:
      // Hidden, not destroyed: the form's owner destroys it.
      if (CloseQuery()) Hide();
      AResult = 0;
      return true;
    case 0x02E0:  // WM_DPICHANGED, from Windows 8.1 on
      DpiChanged(*reinterpret_cast<const RECT*>(ALParam));
      AResult = 0;
      return true;
    default:
      return false;
  }
}

void TWinForm::ContainerMessageHandled(UINT AMessage) {
  switch (AMessage) {
    case WM_PAINT:
      // FPainted is touched only when a handler is set, so one assigned after the form has painted
      // still runs at the next paint. It is set before the redraw below, which may bring another
      // WM_PAINT here.
      if (OnFirstPaint && !std::exchange(FPainted, true)) {
        // The controls paint in messages of their own, which the system
        // hands out after any posted one: they paint now, so the picture is
        // whole before what follows the first paint runs. Posted messages
        // come before input, so that runs ahead of any click.
        RedrawWindow(FCore.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        PostMessageW(FCore.Handle(), kFirstPaintDone, 0, 0);
      }
      break;
    case WM_MOVING:
    case WM_KILLFOCUS:
    case WM_ACTIVATEAPP:
    case WM_SYSCOMMAND:
      // The handler learns which message came, not its parameters.
      if (OnWindowMessage) RunEventHandler([this, AMessage] { OnWindowMessage(AMessage); });
      break;
    default:
      break;
  }
}

void TWinForm::DpiChanged(const RECT& ASuggested) {
  // The suggested rectangle is the outer one, so no frame is added.
  SetWindowPos(FCore.Handle(), nullptr, ASuggested.left, ASuggested.top, ASuggested.right - ASuggested.left,
               ASuggested.bottom - ASuggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Only the font is renewed for the form, as its bounds have just come from the system. The
  // controls follow after the window has moved, each with both its bounds and its font.
  FCore.ApplyFont();
  for (IWinControl* control : FWinControls) control->Core().DpiChanged();
  // The system's rectangle keeps the window's place on the new monitor, not
  // its buttons off that monitor's taskbar.
  KeepInsideWorkArea(FCore.Handle());
}

TWinPlace TWinForm::PlaceOn(IControl* AParent) {
  // A null parent, or one that cannot hold controls, gives no container, and the new control then
  // goes on the form itself instead of failing.
  auto* parent = dynamic_cast<IWinControl*>(AParent);
  TWinContainer* container = parent ? parent->Container() : nullptr;
  if (!container) return TWinPlace{this, this, &FContainer, FCore.Handle()};
  return TWinPlace{this, AParent, container, parent->Window()};
}

// Each of these creators only names the Win32 class behind an interface, so callers do not depend
// on that class.
IPageControl* TWinForm::CreatePageControl(IControl* AParent, const std::string& AName) {
  return Create<TWinPageControl>(AParent, AName);
}
ILabel* TWinForm::CreateLabel(IControl* AParent, const std::string& AName) { return Create<TWinLabel>(AParent, AName); }
IWebLink* TWinForm::CreateWebLink(IControl* AParent, const std::string& AName) {
  return Create<TWinWebLink>(AParent, AName);
}
IImage* TWinForm::CreateImage(IControl* AParent, const std::string& AName) { return Create<TWinImage>(AParent, AName); }
ICheckBox* TWinForm::CreateCheckBox(IControl* AParent, const std::string& AName) {
  return Create<TWinCheckBox>(AParent, AName);
}
IButton* TWinForm::CreateButton(IControl* AParent, const std::string& AName) {
  return Create<TWinButton>(AParent, AName);
}
IGauge* TWinForm::CreateGauge(IControl* AParent, const std::string& AName) { return Create<TWinGauge>(AParent, AName); }
IMarquee* TWinForm::CreateMarquee(IControl* AParent, const std::string& AName) {
  return Create<TWinMarquee>(AParent, AName);
}
IMemo* TWinForm::CreateMemo(IControl* AParent, const std::string& AName) { return Create<TWinMemo>(AParent, AName); }
IPanel* TWinForm::CreatePanel(IControl* AParent, const std::string& AName) { return Create<TWinPanel>(AParent, AName); }
