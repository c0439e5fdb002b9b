// What only the Win32 backend's input has; the cases both backends share are
// in tests/ui_contract/EventsContract.cpp.
#include <string>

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

}  // namespace
