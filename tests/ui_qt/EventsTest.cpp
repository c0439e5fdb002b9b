// Mouse and keys reach the control they hit, in the order the rules count on:
// the typed character before the control acts, the click before the message
// after it.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "ui/EventHandler.h"

namespace {

// Sends synthesized keys and mouse input to real Qt widgets and compares the handler calls with
// the exact order expected. The tests put their controls on the one page that SetUp makes, call
// ShowActive, then hook handlers and send the input; the window has to be active before a control
// can hold the focus. Where order matters, the handlers append short strings to one shared list,
// so calls from different controls stay in sequence. Other tests count clicks or collect typed
// characters, and wait where the key was only posted.
class EventsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    IPageControl* pages = Form->CreatePageControl(nullptr, "pcBottom");
    pages->SetBounds({0, 0, 534, 207});
    Page = pages->AddPage("tsInput");
    Form->SetClientSize(534, 207);
  }
  // On screen and active, so that the focus is real.
  void ShowActive() {
    // activateWindow only asks for activation, so the wait must end before a test may rely on
    // Focused.
    Form->Show();
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  }
  // Takes over three handlers of AControl. The lambdas copy AName because they run long after this
  // call. A released blank on "bt" is recorded as "bt after 257 32": the message number, then its
  // parameter, here the key's code.
  void Record(IControl* AControl, const std::string& AName) {
    AControl->OnClick = [this, AName] { Events.push_back(AName + " click"); };
    AControl->OnMouseDown = [this, AName] { Events.push_back(AName + " down"); };
    AControl->OnAfterMessage = [this, AName](std::uint32_t AMessage, std::uint64_t AWParam) {
      Events.push_back(AName + " after " + std::to_string(AMessage) + " " + std::to_string(AWParam));
    };
  }

  IPage* Page = nullptr;
  // Has to be cleared between cases, since the comparisons cover the whole list.
  std::vector<std::string> Events;
};

using Strings = std::vector<std::string>;

// The "|" entry stands between press and release and shows which of them clicked. A blank clicks
// on release, so its click follows the bar; Enter clicks on press, so its click precedes it. Enter
// changed to a blank moves the click behind the bar: the character after OnKeyPress decides, not
// the key.
TEST_F(EventsTest, AButtonsClickComesBeforeTheMessageAfterIt) {
  IButton* button = Form->CreateButton(Page, "FCancelButton");
  button->SetBounds({392, 58, 125, 28});
  ShowActive();
  Record(button, "bt");
  auto* widget = W(button);
  // -1 leaves the typed character alone.
  const struct {
    const char* Name;
    Qt::Key Key;
    int TypedBecomes;
    Strings Expected;
  } cases[] = {
      {"blank", Qt::Key_Space, -1, {"key 32", "|", "bt click", "bt after 257 32"}},
      {"Enter pushes the focused button", Qt::Key_Return, -1, {"key 13", "bt click", "|", "bt after 257 13"}},
      {"Enter typed as a blank", Qt::Key_Return, ' ', {"key 13", "|", "bt click", "bt after 257 13"}},
      {"Enter swallowed", Qt::Key_Return, 0, {"key 13", "|", "bt after 257 13"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Events.clear();
    // Set anew for each case, because it refers to that case's c.
    button->OnKeyPress = [this, &c](char& AKey) {
      Events.push_back("key " + std::to_string(AKey));
      // Zero is a real replacement and swallows the character, so the test is >= 0 and only -1
      // skips the assignment.
      if (c.TypedBecomes >= 0) AKey = static_cast<char>(c.TypedBecomes);
    };
    button->SetFocus();
    QTest::keyPress(widget, c.Key);
    Events.push_back("|");
    QTest::keyRelease(widget, c.Key);
    EXPECT_EQ(Events, c.Expected);
  }
  Events.clear();
  QTest::mouseClick(widget, Qt::LeftButton);
  EXPECT_EQ(Events, (Strings{"bt down", "bt click", "bt after 514 0"}));
}

// Unlike a button, the link does not turn Enter or a blank into a click: both keys give only their
// character and the message after it, and "wl click" appears once, for the mouse.
TEST_F(EventsTest, AWebLinkTakesTheFocusItsKeysAndItsClick) {
  IWebLink* link = Form->CreateWebLink(Page, "wlOpenReleaseNotes");
  link->SetBounds({119, 74, 389, 23});
  link->SetCaption("Click here to see what's new");
  ShowActive();
  Record(link, "wl");
  link->OnKeyPress = [this](char& AKey) { Events.push_back("key " + std::to_string(AKey)); };
  link->SetFocus();
  ASSERT_TRUE(link->Focused());
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    QTest::keyPress(W(link), key);
    QTest::keyRelease(W(link), key);
  }
  QTest::mouseClick(W(link), Qt::LeftButton);
  EXPECT_EQ(Events, (Strings{"key 13", "wl after 257 13", "key 32", "wl after 257 32", "wl down", "wl click",
                             "wl after 514 0"}));
}

// The character left by OnKeyPress decides, not the key pressed: X turned into a blank toggles the
// box, a blank turned into 'x' does not.
TEST_F(EventsTest, ATypedCharacterCanBeSwallowedOrChangedBeforeTheCheckBoxActs) {
  ICheckBox* box = Form->CreateCheckBox(Page, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  ShowActive();
  int clicks = 0;
  box->OnClick = [&clicks] { ++clicks; };
  const struct {
    const char* Name;
    Qt::Key Key;
    int TypedBecomes;
    bool Toggles;
  } cases[] = {
      {"blank as typed", Qt::Key_Space, -1, true},
      {"blank swallowed", Qt::Key_Space, 0, false},
      {"blank changed to a letter", Qt::Key_Space, 'x', false},
      {"letter changed to a blank", Qt::Key_X, ' ', true},
      {"Enter swallowed", Qt::Key_Return, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    box->SetChecked(false);
    // Zeroed after SetChecked, so that a click reported by the reset itself would not count.
    clicks = 0;
    box->OnKeyPress = [&c](char& AKey) {
      if (c.TypedBecomes >= 0) AKey = static_cast<char>(c.TypedBecomes);
    };
    box->SetFocus();
    QTest::keyClick(W(box), c.Key);
    EXPECT_EQ(box->Checked(), c.Toggles);
    EXPECT_EQ(clicks, c.Toggles ? 1 : 0);
  }
}

// Both handlers are set, so a character handed on by Qt would show up in pageKeys. The letters and
// Enter must give "ab\r" on the box and nothing on the page.
TEST_F(EventsTest, ATypedCharacterReachesOnlyTheFocusedControl) {
  ICheckBox* box = Form->CreateCheckBox(Page, "chkAgreeWithLicense");
  ShowActive();
  std::string boxKeys, pageKeys;
  box->OnKeyPress = [&boxKeys](char& AKey) { boxKeys += AKey; };
  Page->OnKeyPress = [&pageKeys](char& AKey) { pageKeys += AKey; };
  box->SetFocus();
  // The check box has no use for a letter, so Qt hands it on to the page.
  QTest::keyClicks(W(box), "ab");
  QTest::keyClick(W(box), Qt::Key_Return);
  EXPECT_EQ(boxKeys, "ab\r");
  EXPECT_EQ(pageKeys, "");
}

// In Qt a mouse event that a widget ignores goes on to its parent. Recording the label and its
// page in one list would show such a second delivery.
TEST_F(EventsTest, AMouseMessageStaysWithTheControlItHit) {
  ILabel* label = Form->CreateLabel(Page, "lblLicenseAgreement");
  label->SetBounds({72, 96, 200, 14});
  label->SetAutoSize(false);
  ShowActive();
  Record(label, "lbl");
  Record(Page, "page");
  QTest::mouseClick(W(label), Qt::LeftButton);
  EXPECT_EQ(Events, (Strings{"lbl down", "lbl click", "lbl after 514 0"}));

  Events.clear();
  // The label starts at 72, 96, so 5, 5 hits the bare page.
  QTest::mousePress(W(Page), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(W(Page), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Events, (Strings{"page down", "page click", "page after 514 0"}));

  // Released off the label, a press is no click.
  Events.clear();
  QTest::mousePress(W(label), Qt::LeftButton, {}, QPoint(5, 5));
  // The label is 200 wide, so x = 500 lies outside it. The release still belongs to the label that
  // took the press, hence its "after" entry without a click.
  QTest::mouseRelease(W(label), Qt::LeftButton, {}, QPoint(500, 5));
  EXPECT_EQ(Events, (Strings{"lbl down", "lbl after 514 0"}));
}

TEST_F(EventsTest, AHandlersExceptionReachesTheHookAndTheFormGoesOn) {
  std::vector<std::string> reported;
  TExceptionHook previous =
      SetApplicationExceptionHook([&reported](const std::exception& E) { reported.emplace_back(E.what()); });
  IButton* button = Form->CreateButton(Page, "btDownload");
  ShowActive();
  int clicks = 0;
  button->OnClick = [&clicks] {
    // Counted before the throw, so the failed click is included in the 2 expected below.
    if (++clicks == 1) throw std::runtime_error("first click fails");
  };
  QTest::mouseClick(W(button), Qt::LeftButton);
  QTest::mouseClick(W(button), Qt::LeftButton);
  // Put back before the test ends, because the hook refers to the local list.
  SetApplicationExceptionHook(previous);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(reported, (Strings{"first click fails"}));
}

TEST_F(EventsTest, APostedTabMovesTheFocusOnLater) {
  ICheckBox* first = Form->CreateCheckBox(Page, "chkAgreeWithLicense");
  ICheckBox* second = Form->CreateCheckBox(Page, "chkAgreeWithLevelAgreement");
  ShowActive();
  std::string typed;
  first->OnKeyPress = [&typed](char& AKey) { typed += AKey; };
  first->SetFocus();
  ASSERT_TRUE(first->Focused());
  first->PostKeyDown(VirtualKey::Tab);
  EXPECT_TRUE(first->Focused()) << "queued, not handled at once";
  ASSERT_TRUE(WaitUntil([&] { return second->Focused(); }));
  EXPECT_EQ(typed, "") << "a Tab types no character";
}

// Tab order follows creation: first, second, box. From box the Tab wraps round to first, which has
// no tab stop, and so lands on second.
TEST_F(EventsTest, OutOfTheTabOrderAButtonStillTakesAClick) {
  IButton* first = Form->CreateButton(Page, "btUpdateUpdateBottom");
  IButton* second = Form->CreateButton(Page, "btCancelUpdateBottom");
  ICheckBox* box = Form->CreateCheckBox(Page, "chkAgree");
  first->SetTabStop(false);
  ShowActive();
  box->SetFocus();
  box->PostKeyDown(VirtualKey::Tab);
  // Waits for box to lose the focus, not for second to gain it, so that a wrong target fails at
  // once in the next check.
  ASSERT_TRUE(WaitUntil([&] { return !box->Focused(); }));
  EXPECT_TRUE(second->Focused()) << "the Tab passes over the button out of the order";
  EXPECT_EQ(W(first)->focusPolicy(), Qt::ClickFocus);
}

}  // namespace
