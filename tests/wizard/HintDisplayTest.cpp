// The balloon hint's display over a recording hint and the fake loop's clock.

#include <gtest/gtest.h>

#include "fixtures/FakeMessageLoop.h"
#include "fixtures/RecordingUi.h"
#include "wizard/uHintDisplay.h"

namespace {

// Checks how long a balloon hint stays up and which window messages take it down. The fixture
// installs a fake message loop, so the five seconds pass only as a test advances them, and the
// recording hint tells where it points, what it says and whether it shows. Each test builds its
// display in its body, once the loop is in place.
class HintDisplay : public ::testing::Test {
 protected:
  // Loop is declared before FPrevious, so it is already built when its address is installed here.
  HintDisplay() : FPrevious(SetMessageLoop(&Loop)) {}
  ~HintDisplay() override { SetMessageLoop(FPrevious); }

  fixtures::TFakeMessageLoop Loop{std::chrono::seconds(30)};
  fixtures::TRecordingForm Form{"fmMain"};
  fixtures::TRecordingBalloonHint& Hint = static_cast<fixtures::TRecordingBalloonHint&>(*Form.BalloonHint());
  IControl* License = Form.CreateCheckBox(nullptr, "chkAgreeWithLicense");
  IControl* Level = Form.CreateCheckBox(nullptr, "chkAgreeWithLevelAgreement");

 private:
  IMessageLoop* FPrevious;
};

TEST_F(HintDisplay, ShowsForFiveSecondsFromTheLatestHint) {
  THintDisplay display(Hint);
  display.ShowBalloonHint(License, "Please accept License agreement");
  EXPECT_EQ(Hint.At(), License);
  EXPECT_EQ(Hint.Text(), "Please accept License agreement");
  Loop.Advance(4999);
  EXPECT_TRUE(Hint.Showing());

  // A second hint replaces the first and gets its own five seconds.
  display.ShowBalloonHint(Level, "Please accept Service Level agreement");
  EXPECT_EQ(Hint.At(), Level);
  // Had the second hint kept the first one's timer, it would vanish one millisecond into this
  // advance.
  Loop.Advance(4999);
  EXPECT_TRUE(Hint.Showing());
  Loop.Advance(1);
  EXPECT_FALSE(Hint.Showing());
  EXPECT_FALSE(display.Timer().Enabled());
  EXPECT_EQ(Loop.TickCount(), 1);
}

TEST_F(HintDisplay, MovingMinimisingOrLeavingTheWindowHidesIt) {
  THintDisplay display(Hint);
  const struct {
    std::uint32_t Message;
    bool Hides;
  } cases[] = {{WinMsg::Moving, true},     {WinMsg::KillFocus, true}, {WinMsg::ActivateApp, true},
               {WinMsg::SysCommand, true}, {WinMsg::KeyDown, false},  {WinMsg::LButtonUp, false}};
  for (const auto& c : cases) {
    // One display serves all the cases, so the hint is shown again before each message.
    display.ShowBalloonHint(License, "hint");
    display.WindowMessage(c.Message);
    EXPECT_EQ(Hint.Showing(), !c.Hides) << std::hex << c.Message;
  }
}

}  // namespace
