// The message boxes of every backend as the user would see them, answered by
// the case in the user's place.
#include <string>

#include "UiContract.h"

namespace {

// Each box is recorded in Seen and answered with Answer during the call that opens it, so AskYesNo
// returns without a user. A later box overwrites Seen, so a test reads it before opening the next.
class BoxContract : public FormContractTest {
 protected:
  void SetUp() override {
    FormContractTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the set-up
    // would go on for a backend that is to be skipped.
    if (IsSkipped()) return;
    Backend().AnswerBoxes(Ui(), [this](const TUiBackend::TSeenBox& ABox) {
      Seen = ABox;
      return Answer;
    });
  }

  TUiBackend::TSeenBox Seen;
  bool Answer = true;
};

TEST_P(BoxContract, AQuestionIsAYesNoBoxOnItsOwnerAnsweredByItsButton) {
  Form->SetCaption("Tillwright for Quayline Installation");
  // Both answers are tried, so a backend that returns a fixed value cannot pass.
  for (const bool answer : {true, false}) {
    Answer = answer;
    EXPECT_EQ(Ui().AskYesNo(Form.get(), "Are you sure you want to cancel progress and exit setup?"), answer);
  }
  EXPECT_EQ(Seen.Text, "Are you sure you want to cancel progress and exit setup?");
  EXPECT_EQ(Seen.Title, "Tillwright for Quayline Installation");
  EXPECT_TRUE(Seen.Question);
  EXPECT_TRUE(Seen.YesNo);
  EXPECT_TRUE(Seen.FirstButtonDefault) << "Yes";
  EXPECT_EQ(Seen.Owner, Backend().NativeOf(Form.get()));
  EXPECT_TRUE(Seen.CentredOnOwner);
}

TEST_P(BoxContract, WithoutAnOwnerABoxTakesTheApplicationsTitle) {
  Ui().SetApplicationTitle("Update - Tillwright for Quayline");
  Answer = false;
  EXPECT_FALSE(Ui().AskYesNo(nullptr, "Are you sure you want to exit setup?"));
  EXPECT_EQ(Seen.Title, "Update - Tillwright for Quayline");
  EXPECT_EQ(Seen.Owner, nullptr);
  EXPECT_FALSE(Seen.CentredOnOwner) << "at the default position";

  Answer = true;
  Ui().ShowWarning(
      "If you are using some antivirus program try to turn it off until download is complete.\r\n"
      "Connection refused");
  EXPECT_TRUE(Seen.Warning);
  EXPECT_TRUE(Seen.OkOnly);
  EXPECT_EQ(Seen.Title, "Update - Tillwright for Quayline");
  // 18 is the length of "Connection refused"; comparing the tail leaves open how the backend keeps
  // the line break before it.
  EXPECT_EQ(Seen.Text.substr(Seen.Text.size() - 18), "Connection refused");
  EXPECT_EQ(Seen.Owner, nullptr);
}

TEST_P(BoxContract, AWarningBelongsToTheMainFormOnScreenOnly) {
  Ui().SetApplicationTitle("Tillwright for Quayline Installation");
  Ui().SetMainForm(Form.get());
  Ui().ShowWarning("hidden");
  EXPECT_EQ(Seen.Owner, nullptr) << "a hidden main form cannot hand the activation back";

  Form->Show();
  Ui().ShowWarning("shown");
  EXPECT_EQ(Seen.Owner, Backend().NativeOf(Form.get()));
  EXPECT_FALSE(Seen.CentredOnOwner) << "at the default position";
  EXPECT_EQ(Seen.Title, "Tillwright for Quayline Installation");
  // Taken back so that the main form is not left pointing at a form that goes away with the test.
  Ui().SetMainForm(nullptr);
}

// The second answerer takes precedence over the one from SetUp. Once it is taken back the
// fixture's answers again, which shows in the true result and in Seen holding "second".
TEST_P(BoxContract, AnAnswererCanBeTakenBack) {
  const std::function<void()> takeBack = Backend().AnswerBoxes(Ui(), [](const TUiBackend::TSeenBox&) { return false; });
  ASSERT_TRUE(takeBack);
  EXPECT_FALSE(Ui().AskYesNo(nullptr, "first"));
  takeBack();
  EXPECT_TRUE(Ui().AskYesNo(nullptr, "second"));
  EXPECT_EQ(Seen.Text, "second");
}

TW_UI_CONTRACT(BoxContract);

}  // namespace
