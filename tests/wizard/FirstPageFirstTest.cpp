// The form the program starts with: only the first page's controls before the
// window shows, the other pages made after its first paint, or at once by a
// click that needs them before that. Over the recording UI, natively and
// under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WizardFormFixture.h"

namespace {

using namespace fixtures;

class FirstPageFirst : public WizardForm {
 protected:
  void TearDown() override {
    FDeferred.reset();
    FEager.reset();
    WizardForm::TearDown();
  }
  TTestForm& MakeDeferred(const std::vector<std::string>& AArguments) {
    FDeferred = TWizardForm::CreateFirstPageFirst<TTestForm>(AArguments, Download, Install, Ads);
    return *FDeferred;
  }
  TTestForm& MakeEager(const std::vector<std::string>& AArguments) {
    FEager = TWizardForm::Create<TTestForm>(AArguments, Download, Install, Ads);
    return *FEager;
  }
  static TRecordingForm& WindowOf(TTestForm& AForm) { return static_cast<TRecordingForm&>(AForm.Form()); }
  // Every control of the form in the order it was made, with its page and place.
  static std::vector<std::string> Layout(TTestForm& AForm) {
    std::vector<std::string> layout;
    for (IControl* control : WindowOf(AForm).Controls()) {
      const TBounds b = control->Bounds();
      layout.push_back(control->Name() + " " + std::to_string(b.Left) + "," + std::to_string(b.Top) + " " +
                       std::to_string(b.Width) + "x" + std::to_string(b.Height) +
                       (control->Visible() ? "" : " hidden"));
    }
    return layout;
  }
  void TickBothAgreements(TTestForm& AForm) {
    AForm.Controls().chkAgreeWithLicense->SetChecked(true);
    AForm.Controls().chkAgreeWithLevelAgreement->SetChecked(true);
  }

 private:
  std::unique_ptr<TTestForm> FDeferred;
  std::unique_ptr<TTestForm> FEager;
};

TEST_F(FirstPageFirst, ShowsTheSameFirstPageAndMakesTheRestAfterTheFirstPaint) {
  TTestForm& eager = MakeEager(kInstall);
  TTestForm& form = MakeDeferred(kInstall);
  const TWizardControls& c = form.Controls();
  // What the window shows first, at the same places and heights as the form made whole.
  EXPECT_EQ(c.pcTop->ActivePage(), c.tsMain);
  EXPECT_EQ(c.pcBottom->ActivePage(), c.tsInput);
  EXPECT_EQ(WindowOf(form).ClientHeight(), 352);
  EXPECT_EQ(WindowOf(form).ClientHeight(), WindowOf(eager).ClientHeight());
  EXPECT_EQ(c.pcTop->Bounds(), eager.Controls().pcTop->Bounds());
  EXPECT_EQ(c.pcBottom->Bounds(), eager.Controls().pcBottom->Bounds());
  EXPECT_EQ(c.iMainLogo->Picture(), form.Logo);
  EXPECT_EQ(WindowOf(form).Caption(), WindowOf(eager).Caption());
  for (const IControl* later :
       {static_cast<const IControl*>(c.tsProgressTop), static_cast<const IControl*>(c.tsPromo),
        static_cast<const IControl*>(c.tsProgress), static_cast<const IControl*>(c.FCancelButton)})
    EXPECT_EQ(later, nullptr);

  ASSERT_TRUE(WindowOf(form).OnFirstPaint);
  WindowOf(form).OnFirstPaint();
  // Made whole, it is the eager form control for control: names, order (the
  // input page's tab order among them), places and visibility.
  EXPECT_EQ(Layout(form), Layout(eager));
  EXPECT_EQ(c.pcTop->ActivePage(), c.tsMain);
  EXPECT_EQ(c.pcBottom->ActivePage(), c.tsInput);
  EXPECT_EQ(WindowOf(form).ClientHeight(), 352);
  // The later pages are set up as creation sets up the first ones.
  for (IImage* logo : {c.iLogoProgress, c.Image2}) EXPECT_EQ(logo->Picture(), form.Logo);
  EXPECT_FALSE(TRecordingForm::RecordOf(c.lblHeaderProgress).ShowAccelChar);
  EXPECT_EQ(c.lUpdateMainLabel->Caption(), eager.Controls().lUpdateMainLabel->Caption());
  EXPECT_EQ(c.wlOpenReleaseNotes->Url(), eager.Controls().wlOpenReleaseNotes->Url());
  Ui.Answers = {true};
  c.FCancelButton->OnClick();
  EXPECT_EQ(Ui.Questions.size(), 1u) << "the gauge page's cancel button asks before it cancels";

  // A second paint makes nothing again.
  const std::size_t made = WindowOf(form).Controls().size();
  WindowOf(form).OnFirstPaint();
  EXPECT_EQ(WindowOf(form).Controls().size(), made);
}

TEST_F(FirstPageFirst, ProceedAsTheFirstInputBeforeThePaintStartsTheDownload) {
  const struct {
    const char* How;
    void (*Press)(const TWizardControls&);
  } cases[] = {
      {"click on Proceed", [](const TWizardControls& c) { c.btDownload->OnClick(); }},
      {"Enter on a ticked box",
       [](const TWizardControls& c) {
         char key = '\r';
         c.chkAgreeWithLevelAgreement->OnKeyPress(key);
       }},
  };
  for (const auto& k : cases) {
    TTestForm& form = MakeDeferred(kInstall);
    form.RunSequence = true;
    const TWizardControls& c = form.Controls();
    bool onGaugePage = false, cancelButtonThere = false;
    Download.Urls.clear();
    // The download fails at once: the sequence goes back to the start pages with a warning.
    Download.Script = [&](const TDownloadProgress&) {
      onGaugePage = c.tsProgress && c.pcBottom->ActivePage() == c.tsProgress;
      cancelButtonThere = c.FCancelButton != nullptr;
      return std::string("The connection was reset");
    };
    TickBothAgreements(form);
    k.Press(c);
    EXPECT_EQ(Download.Urls, std::vector<std::string>{"https://dl.example.test/tw.exe"}) << k.How;
    EXPECT_TRUE(onGaugePage) << k.How;
    EXPECT_TRUE(cancelButtonThere) << k.How;
    // The paint that comes afterwards finds the form whole already.
    const std::size_t made = WindowOf(form).Controls().size();
    WindowOf(form).OnFirstPaint();
    EXPECT_EQ(WindowOf(form).Controls().size(), made) << k.How;
  }
}

TEST_F(FirstPageFirst, UpdateModeIsWholeBeforeItShows) {
  TTestForm& form = MakeDeferred(kUpdate);
  TTestForm& eager = MakeEager(kUpdate);
  EXPECT_EQ(Layout(form), Layout(eager));
  EXPECT_EQ(form.Controls().pcTop->ActivePage(), form.Controls().tsUpdate);
}

}  // namespace
