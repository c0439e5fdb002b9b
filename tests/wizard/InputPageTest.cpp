// The input page over recording controls: the agreement check, the keys and
// the links, and what hides the balloon hint.

#include <gtest/gtest.h>

#include "fixtures/FakeMessageLoop.h"
#include "fixtures/RecordingUi.h"
#include "wizard/uInputPage.h"

namespace {

using fixtures::TRecordingForm;

// Installed for as long as it lives.
struct TInstalledLoop {
  // SetMessageLoop hands back the loop it replaces, which the destructor puts back.
  explicit TInstalledLoop(IMessageLoop* ALoop) : Previous(SetMessageLoop(ALoop)) {}
  ~TInstalledLoop() { SetMessageLoop(Previous); }
  IMessageLoop* Previous;
};

class InputPage : public ::testing::Test {
 protected:
  // The hint display makes its timer at once: the loop is installed before it.
  fixtures::TFakeMessageLoop Loop{std::chrono::seconds(30)};
  // Members are destroyed in reverse order, so Page and Display go while Loop is still installed,
  // and Loop itself goes only after it has been taken out.
  TInstalledLoop Installed{&Loop};
  TRecordingForm Form{"fmMain"};
  TWizardControls C = CreateWizardControls(Form);
  fixtures::TRecordingBalloonHint& Hint = static_cast<fixtures::TRecordingBalloonHint&>(*Form.BalloonHint());
  THintDisplay Display{Hint};
  std::vector<std::string> Calls;
  // Each handler only notes its name in Calls, so a test can compare which ones ran and in what
  // order. Calls is declared above and so outlives the page that writes to it.
  TInputPage Page{C, Display,
                  TInputPage::THandlers{[this] { Calls.push_back("download"); }, [this] { Calls.push_back("license"); },
                                        [this] { Calls.push_back("service level"); }}};
};

TEST_F(InputPage, AgreementCheckHintsAtTheFirstUncheckedBox) {
  const struct {
    bool License, ServiceLevel;
    IControl* HintAt;
    const char* Text;
  } cases[] = {
      {false, false, C.chkAgreeWithLicense, "Please accept License agreement"},
      {false, true, C.chkAgreeWithLicense, "Please accept License agreement"},
      {true, false, C.chkAgreeWithLevelAgreement, "Please accept Service Level agreement"},
      {true, true, nullptr, ""},
  };
  for (const auto& c : cases) {
    C.chkAgreeWithLicense->SetChecked(c.License);
    C.chkAgreeWithLevelAgreement->SetChecked(c.ServiceLevel);
    // A hint is already up at the button, so the last case, with both boxes checked, passes only
    // if the check itself takes an old hint away.
    Hint.Show(C.btDownload, "an earlier hint");
    // The check succeeds exactly when no hint is expected. With both boxes unchecked it points at
    // the license box, the first of the two.
    EXPECT_EQ(Page.CheckAgreements(), c.HintAt == nullptr) << c.License << c.ServiceLevel;
    EXPECT_EQ(Hint.At(), c.HintAt) << c.License << c.ServiceLevel;
    if (c.HintAt) {
      EXPECT_EQ(Hint.Text(), c.Text);
    }
  }
}

TEST_F(InputPage, EnterOnABoxDownloadsOnlyWithBothCheckedElseMovesOn) {
  C.chkAgreeWithLicense->SetChecked(true);
  char key = '\r';
  // The key goes in by reference, and the handler changes it to 0 to swallow it.
  C.chkAgreeWithLicense->OnKeyPress(key);
  EXPECT_EQ(key, 0) << "Enter is swallowed";
  EXPECT_TRUE(Calls.empty());
  // With the service level box still unchecked, Enter posts a Tab to the license box to move the
  // focus on, and no handler runs.
  EXPECT_EQ(TRecordingForm::RecordOf(C.chkAgreeWithLicense).PostedKeys, std::vector<int>{VirtualKey::Tab});

  C.chkAgreeWithLevelAgreement->SetChecked(true);
  key = '\r';
  // Now both boxes are checked, so the same key starts the download and posts no Tab.
  C.chkAgreeWithLevelAgreement->OnKeyPress(key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Calls, std::vector<std::string>{"download"});
  EXPECT_TRUE(TRecordingForm::RecordOf(C.chkAgreeWithLevelAgreement).PostedKeys.empty());

  // Any other key hides the hint and goes on as typed.
  Display.ShowBalloonHint(C.chkAgreeWithLicense, "hint");
  key = ' ';
  C.chkAgreeWithLicense->OnKeyPress(key);
  EXPECT_EQ(key, ' ');
  EXPECT_FALSE(Hint.Showing());

  // On the button, Enter acts as the blank key.
  key = '\r';
  // The button gets a blank in place of Enter, and the download handler is not what this part
  // checks; other keys, such as 'a', pass through unchanged.
  C.btDownload->OnKeyPress(key);
  EXPECT_EQ(key, ' ');
  key = 'a';
  C.btDownload->OnKeyPress(key);
  EXPECT_EQ(key, 'a');
}

TEST_F(InputPage, LinksOpenTheirAgreementsAndEverythingThereHidesTheHint) {
  const struct {
    const char* What;
    std::function<void()> Act;
    const char* Call;
  } cases[] = {
      {"license link", [&] { C.lblLicenseAgreement->OnClick(); }, "license"},
      {"service level link", [&] { C.lblServiceLevelAgreement->OnClick(); }, "service level"},
      {"click on a box", [&] { C.chkAgreeWithLevelAgreement->OnClick(); }, nullptr},
      {"mouse press on the page", [&] { C.tsInput->OnMouseDown(); }, nullptr},
  };
  for (const auto& c : cases) {
    Calls.clear();
    // The hint is put up afresh for each case, since the action before it has just hidden it.
    Display.ShowBalloonHint(C.chkAgreeWithLicense, "hint");
    c.Act();
    EXPECT_FALSE(Hint.Showing()) << c.What;
    // A null Call stands for an action that hides the hint but must run no handler.
    EXPECT_EQ(Calls, c.Call ? std::vector<std::string>{c.Call} : std::vector<std::string>{}) << c.What;
  }
  Calls.clear();
  C.btDownload->OnClick();
  EXPECT_EQ(Calls, std::vector<std::string>{"download"});
}

}  // namespace
