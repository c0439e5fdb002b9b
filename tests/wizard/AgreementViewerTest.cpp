// The agreement viewer's window over recording controls: how it is built, what
// it shows, and that "OK" ends its modal run.

#include <gtest/gtest.h>

#include "fixtures/RecordingUi.h"
#include "wizard/uAgreementViewer.h"

namespace {

using fixtures::TRecordingForm;

// Checks the viewer against recorded control properties instead of real windows. The fixture
// installs its recording UI through SetUi before a test body builds a viewer, and restores the
// previous one after that viewer is gone. The modal test swaps the UI by hand and hooks form
// creation, because ShowAgreement keeps its form to itself and would otherwise offer nothing to
// inspect or click.
class AgreementViewer : public ::testing::Test {
 protected:
  AgreementViewer() : FPrevious(SetUi(&Ui)) {}
  ~AgreementViewer() override { SetUi(FPrevious); }

  fixtures::TRecordingUi Ui;

 private:
  IUi* FPrevious;
};

TEST_F(AgreementViewer, WindowIsBuiltHiddenWithTextPanelAndOk) {
  TAgreementViewer viewer;
  auto& form = dynamic_cast<TRecordingForm&>(viewer.Form());
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(form.SystemMenu);
  EXPECT_FALSE(form.MinimizeBox);
  EXPECT_TRUE(form.MaximizeBox);
  EXPECT_TRUE(form.Resizable);
  EXPECT_EQ(form.Position, TFormPosition::poMainFormCenter);
  EXPECT_EQ(form.ClientWidth(), 800);
  EXPECT_EQ(form.ClientHeight(), 700);

  const auto& memo = TRecordingForm::RecordOf(viewer.Memo());
  EXPECT_EQ(memo.Align, TAlign::alClient);
  EXPECT_TRUE(memo.ReadOnly && memo.WordWrap && memo.VerticalScrollBarOnly);

  // Looked up by name; the ASSERT stops the test before a null control reaches RecordOf.
  IControl* panel = form.Find("pnlBottom");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TRecordingForm::RecordOf(panel).Align, TAlign::alBottom);
  auto* ok = dynamic_cast<IButton*>(form.Find("btOk"));
  ASSERT_NE(ok, nullptr);
  const auto& okRecord = TRecordingForm::RecordOf(ok);
  EXPECT_EQ(okRecord.Parent, panel);
  EXPECT_EQ(okRecord.Align, TAlign::alRight);
  EXPECT_EQ(okRecord.Margins.Top, 5);
  EXPECT_EQ(okRecord.Margins.Right, 5);
  EXPECT_EQ(okRecord.Margins.Bottom, 5);
  // Compared with a fresh TMargins, so the check is that the left margin was left alone, whatever
  // its default is.
  EXPECT_EQ(okRecord.Margins.Left, TMargins{}.Left);
  EXPECT_EQ(ok->Bounds().Width, 75);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(okRecord.SkinSection, "BUTTON");
}

TEST(AgreementViewerShow, ShowsTheLineTagsAsLinesUntilOkEndsTheModalRun) {
  fixtures::TRecordingUi ui;
  IUi* previous = SetUi(&ui);
  // In the last row the tag takes one of the two blanks with it, so the other still stands before
  // "b".
  const struct {
    const char* Web;
    const char* Shown;
  } cases[] = {
      {"one<br/> two<p>three</p>", "one\r\ntwo\r\n\r\nthree"},
      {"one<br/>two", "one<br/>two"},  // without its blank the tag stays
      {"one<BR/> two<P>x</P>", "one<BR/> two<P>x</P>"},
      {"a<br/>  b &amp;", "a\r\n b &amp;"},
  };
  for (const auto& c : cases) {
    // ShowAgreement makes its own form: it is caught as it is created and
    // answered at its modal run.
    std::string caption, text;
    // Starts as mrNone, so a click that sets no result fails the check for mrOk.
    TModalResult result = TModalResult::mrNone;
    bool shownModal = false;
    // Installed anew for each row before ShowAgreement, since both hooks capture this iteration's
    // locals by reference.
    ui.OnFormCreated = [&](TRecordingForm& form) {
      form.OnShowModal = [&](TRecordingForm& shown) {
        shownModal = true;
        caption = shown.Caption();
        text = dynamic_cast<IMemo*>(shown.Find("mmText"))->Text();
        // Calls the handler directly, as a click would; the result is read here while the form
        // surely still exists.
        dynamic_cast<IButton*>(shown.Find("btOk"))->OnClick();
        result = shown.ModalResult();
      };
    };
    TAgreementViewer::ShowAgreement("License Agreement", c.Web);
    // Tells a form that never ran modally from one that showed the wrong text.
    EXPECT_TRUE(shownModal) << c.Web;
    EXPECT_EQ(caption, "License Agreement");
    EXPECT_EQ(text, c.Shown) << c.Web;
    EXPECT_EQ(result, TModalResult::mrOk) << c.Web;
  }
  SetUi(previous);
}

}  // namespace
