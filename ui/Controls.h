// The controls the wizard's windows are made of, as the core sees them. The
// form and the agreement viewer are written once against these interfaces; the
// Qt backend (ui/qt) and the Win32 backend (ui/win32) make the native controls,
// and tests use recording fakes. Every control carries its design name (object
// name in Qt; control id name and accessible name in Win32), its bounds in
// pixels at 96 dots per inch relative to its parent, and its design font.
// UI thread only. Controls belong to the form that created them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Picture.h"

struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const TBounds&) const = default;
};

// A negative height is the character height in pixels (-11 is 8 pt at 96 dpi),
// a positive one the cell height.
struct TFontSpec {
  std::string Family = "Tahoma";
  int Height = -11;
  bool Bold = false;
  bool Underline = false;
  bool operator==(const TFontSpec&) const = default;
};

enum class TAlign { alNone, alTop, alBottom, alRight, alClient };

// Space kept around an aligned control; the defaults are 3 on every side.
struct TMargins {
  int Left = 3;
  int Top = 3;
  int Right = 3;
  int Bottom = 3;
};

enum class TCursorKind { crDefault, crHandPoint };

// The window messages and keys the rules name, with their Windows numbers; the
// Qt backend reports its events under the same numbers.
namespace WinMsg {
inline constexpr std::uint32_t KillFocus = 0x0008;    // WM_KILLFOCUS
inline constexpr std::uint32_t ActivateApp = 0x001C;  // WM_ACTIVATEAPP
inline constexpr std::uint32_t KeyDown = 0x0100;      // WM_KEYDOWN
inline constexpr std::uint32_t KeyUp = 0x0101;        // WM_KEYUP
inline constexpr std::uint32_t SysCommand = 0x0112;   // WM_SYSCOMMAND
inline constexpr std::uint32_t LButtonUp = 0x0202;    // WM_LBUTTONUP
inline constexpr std::uint32_t Moving = 0x0216;       // WM_MOVING
}  // namespace WinMsg
namespace VirtualKey {
inline constexpr int Tab = 0x09;     // VK_TAB
inline constexpr int Return = 0x0D;  // VK_RETURN
inline constexpr int Space = 0x20;   // VK_SPACE
}  // namespace VirtualKey

class IControl {
 public:
  virtual ~IControl() = default;
  virtual std::string Name() const = 0;
  virtual TBounds Bounds() const = 0;
  virtual void SetBounds(const TBounds& ABounds) = 0;
  // The control's own flag, whether or not its parent shows.
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool AVisible) = 0;
  virtual TFontSpec Font() const = 0;
  virtual void SetFont(const TFontSpec& AFont) = 0;
  // The skin section whose look the control takes ("BUTTON", "GAUGE", ...).
  virtual void SetSkinSection(const std::string& ASection) = 0;
  virtual void SetCursor(TCursorKind ACursor) = 0;
  virtual void SetTabStop(bool ATabStop) = 0;
  virtual void SetDoubleBuffered(bool ADoubleBuffered) = 0;
  // Keeps the control against a side of its parent (or filling it) as the parent resizes.
  virtual void SetAlign(TAlign AAlign, const TMargins& AMargins = {}) = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // Queues a key press (WM_KEYDOWN with AVirtualKey) to the control, handled
  // later as if it had been typed (a Tab moves the focus on).
  virtual void PostKeyDown(int AVirtualKey) = 0;

  // Events, called on the UI thread through RunEventHandler (ui/EventHandler.h).
  std::function<void()> OnClick;
  std::function<void()> OnMouseDown;
  // A typed character before the control acts on it ('\r' for Enter): set it
  // to 0 to swallow it, or change it.
  std::function<void(char& AKey)> OnKeyPress;
  // After the control's own handling of a mouse release (WinMsg::LButtonUp, 0)
  // or a key release (WinMsg::KeyUp, virtual key); a click's handler has run by then.
  std::function<void(std::uint32_t AMessage, std::uint64_t AWParam)> OnAfterMessage;
};

// A page of a page control; its tab is never shown.
class IPage : public IControl {};

class IPageControl : public IControl {
 public:
  virtual IPage* AddPage(const std::string& AName) = 0;
  virtual IPage* ActivePage() const = 0;
  virtual void SetActivePage(IPage* APage) = 0;
};

class ILabel : public IControl {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& ACaption) = 0;
  // Sizes the label to its text (on by default); off keeps the bounds given.
  virtual void SetAutoSize(bool AAutoSize) = 0;
  virtual void SetWordWrap(bool AWordWrap) = 0;
  // Off shows "&" as it is instead of marking an accelerator.
  virtual void SetShowAccelChar(bool AShow) = 0;
};

// A label that opens an address when clicked (OnClick); underlined.
class IWebLink : public ILabel {
 public:
  virtual std::string Url() const = 0;
  virtual void SetUrl(const std::string& AUrl) = 0;
};

class IImage : public IControl {
 public:
  // Null clears the picture.
  virtual void SetPicture(TPictureRef APicture) = 0;
  virtual TPictureRef Picture() const = 0;
  virtual void SetCenter(bool ACenter) = 0;
  virtual void SetStretch(bool AStretch) = 0;
  virtual void SetTransparent(bool ATransparent) = 0;
};

class ICheckBox : public IControl {
 public:
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool AChecked) = 0;
  virtual void SetCaption(const std::string& ACaption) = 0;
};

class IButton : public IControl {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& ACaption) = 0;
};

// A gauge that shows Progress of MaxValue as a percentage followed by Suffix.
class IGauge : public IControl {
 public:
  virtual int MaxValue() const = 0;
  virtual void SetMaxValue(int AMaxValue) = 0;
  virtual int Progress() const = 0;
  virtual void SetProgress(int AProgress) = 0;
  virtual void SetSuffix(const std::string& ASuffix) = 0;
  virtual void SetTextColorBlack() = 0;
};

// A bar that moves without a value while something runs.
class IMarquee : public IControl {};

class IMemo : public IControl {
 public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& AText) = 0;
  virtual void SetReadOnly(bool AReadOnly) = 0;
  virtual void SetWordWrap(bool AWordWrap) = 0;
  virtual void SetVerticalScrollBarOnly() = 0;
};

class IPanel : public IControl {};

// The skinned hint window: one text at a time, shown at a control.
class IBalloonHint {
 public:
  virtual ~IBalloonHint() = default;
  virtual void Show(IControl* AAt, const std::string& AText) = 0;
  virtual void Hide() = 0;
  virtual bool Showing() const = 0;
  virtual std::string Text() const = 0;
};
