// What only the Win32 backend's input has; the cases both backends share are
// in tests/ui_contract/EventsContract.cpp.
#include <windows.h>
// commctrl.h takes its types from windows.h.
#include <commctrl.h>

#include <string>
#include <vector>

#include "WinTestSupport.h"

namespace {

using EventsTest = FormTest;

// Windows hands the mouse to the control pressed (SetCapture); Qt grabs it
// inside QApplication, with nothing a test can ask.
TEST_F(EventsTest, ALabelHoldsTheMouseFromThePressToTheRelease) {
  ILabel* label = Form->CreateLabel(nullptr, "lblLicenseAgreement");
  label->SetAutoSize(false);
  label->SetBounds({72, 96, 200, 14});
  ShowActive();
  PressMouse(H(label), 5, 5);
  EXPECT_EQ(GetCapture(), H(label));
  ReleaseMouse(H(label), 500, 5);
  EXPECT_EQ(GetCapture(), nullptr);
}

// Windows reads the Shift key's state when it handles the posted Tab; the Qt
// backend posts its key without modifiers and the offscreen platform has no
// keyboard state to hold.
TEST_F(EventsTest, APostedTabWithShiftHeldGoesBack) {
  ICheckBox* first = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  ICheckBox* second = Form->CreateCheckBox(nullptr, "chkAgreeWithLevelAgreement");
  ShowActive();
  second->SetFocus();
  ASSERT_TRUE(second->Focused());
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  second->PostKeyDown(VirtualKey::Tab);
  const bool back = WaitUntil([&] { return first->Focused(); });
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_TRUE(back);
}

std::vector<COLORREF> PictureOf(HWND AWindow) {
  const TSnapshot shot(AWindow);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) pixels.push_back(shot.At(x, y));
  return pixels;
}

// The keyboard cues of a window as Windows keeps them: Wine's windows keep
// none (WM_QUERYUISTATE answers 0 whatever was asked), so this stand-in keeps
// the form's, tells the link of a change (WM_UPDATEUISTATE) and answers its
// queries, as Windows' default window procedure does.
class TCuesStandIn {
 public:
  TCuesStandIn(HWND AForm, HWND ALink) : FForm(AForm), FLink(ALink) {
    SetWindowSubclass(FForm, &Proc, kId, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(FLink, &Proc, kId, reinterpret_cast<DWORD_PTR>(this));
  }
  ~TCuesStandIn() {
    RemoveWindowSubclass(FForm, &Proc, kId);
    RemoveWindowSubclass(FLink, &Proc, kId);
  }
  WORD State = 0;

 private:
  static constexpr UINT_PTR kId = 77;
  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR, DWORD_PTR AData) {
    auto* self = reinterpret_cast<TCuesStandIn*>(AData);
    if (AMessage == WM_QUERYUISTATE) return self->State;
    if (AMessage == WM_CHANGEUISTATE && AWindow == self->FForm) {
      const WORD old = self->State;
      if (LOWORD(AWParam) == UIS_SET) self->State |= HIWORD(AWParam);
      if (LOWORD(AWParam) == UIS_CLEAR) self->State &= ~HIWORD(AWParam);
      if (self->State != old) SendMessageW(self->FLink, WM_UPDATEUISTATE, AWParam, 0);
      return 0;
    }
    return DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
  }
  HWND FForm, FLink;
};

// A window whose keyboard cues are hidden (as Windows starts one that the
// mouse opened) shows no focus mark on a link given the focus otherwise than
// by the keyboard; the first Tab shows the window's marks from then on.
TEST_F(EventsTest, ALinksFocusMarkFollowsTheWindowsKeyboardCues) {
  ICheckBox* before = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  before->SetBounds({50, 20, 20, 20});
  IWebLink* link = Form->CreateWebLink(nullptr, "wlOpenReleaseNotes");
  link->SetBounds({119, 74, 389, 23});
  link->SetCaption("Click here to see what's new");
  ShowActive();
  TCuesStandIn cues(Window(), H(link));
  before->SetFocus();
  const std::vector<COLORREF> unfocused = PictureOf(H(link));
  SendMessageW(Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  link->SetFocus();
  ASSERT_TRUE(link->Focused());
  EXPECT_TRUE(PictureOf(H(link)) == unfocused) << "a mark while the window hides its cues";
  // Shown again through the state the link is told of, whoever else clears it.
  SendMessageW(Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  EXPECT_FALSE(PictureOf(H(link)) == unfocused) << "no mark with the cues shown";

  SendMessageW(Window(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  before->SetFocus();
  PressKey(VK_TAB);
  ReleaseKey(VK_TAB);
  ASSERT_TRUE(link->Focused());
  EXPECT_EQ(cues.State & UISF_HIDEFOCUS, 0) << "the Tab left the cues hidden";
  EXPECT_FALSE(PictureOf(H(link)) == unfocused) << "no mark after the Tab";
}

// Someone else's subclass over a control's window (an accessibility tool, a
// test's stand-in) stays in the chain when the control lets go of the window:
// it is told of the window's end, and the window made again in its place is
// the control's.
class TMessageCounter {
 public:
  explicit TMessageCounter(HWND AWindow) : FWindow(AWindow) {
    SetWindowSubclass(FWindow, &Proc, kId, reinterpret_cast<DWORD_PTR>(this));
  }
  ~TMessageCounter() {
    if (!Destroyed) RemoveWindowSubclass(FWindow, &Proc, kId);
  }
  int Seen = 0;
  bool Destroyed = false;

 private:
  static constexpr UINT_PTR kId = 78;
  static LRESULT CALLBACK Proc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR, DWORD_PTR AData) {
    auto* self = reinterpret_cast<TMessageCounter*>(AData);
    ++self->Seen;
    if (AMessage == WM_NCDESTROY) {
      self->Destroyed = true;
      RemoveWindowSubclass(AWindow, &Proc, kId);
    }
    return DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
  }
  HWND FWindow;
};

TEST_F(EventsTest, ASubclassOverAControlOutlivesTheControlsHoldOnTheWindow) {
  IMemo* memo = Form->CreateMemo(nullptr, "mmAgreement");
  memo->SetText("terms");
  HWND old = H(memo);
  ASSERT_EQ(WinControlOf(old), dynamic_cast<IWinControl*>(memo));
  TMessageCounter counter(old);
  SendMessageW(old, WM_NULL, 0, 0);
  EXPECT_EQ(counter.Seen, 1);
  // Made again with other scroll bars: the old window goes with the counter on top.
  memo->SetVerticalScrollBarOnly();
  EXPECT_TRUE(counter.Destroyed) << "the subclass over the control was cut out of the chain";
  EXPECT_EQ(WinControlOf(old), nullptr);
  HWND made = H(memo);
  ASSERT_NE(made, old);
  EXPECT_EQ(WinControlOf(made), dynamic_cast<IWinControl*>(memo));
  EXPECT_EQ(memo->Text(), "terms");
  // A window of no control is no control's.
  HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, Window(), nullptr, nullptr, nullptr);
  EXPECT_EQ(WinControlOf(plain), nullptr);
  DestroyWindow(plain);
}

}  // namespace
