// Mouse and keys reach the control they hit on every backend, in the order
// the rules count on: the typed character before the control acts, the click
// before the message after it.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiContract.h"
#include "ui/EventHandler.h"

namespace {

using Strings = std::vector<std::string>;

// Sends mouse and key input to controls and compares what their handlers saw with what was
// expected. SetUp gives the form one page; a test puts its controls there, calls ShowActive so
// that they can take the focus, and then mostly presses and releases through Backend(). Record
// makes handlers append to Events, and comparing that list as a whole checks the order of the
// calls and also that no extra one came. Where a count or a string is enough, handlers write to
// local variables of the test instead.
class EventsContract : public FormContractTest {
 protected:
  void SetUp() override {
    FormContractTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this check the
    // lines below would run on a form that may not be there.
    if (IsSkipped()) return;
    IPageControl* pages = Form->CreatePageControl(nullptr, "pcBottom");
    pages->SetBounds({0, 0, 534, 207});
    Page = pages->AddPage("tsInput");
    Form->SetClientSize(534, 207);
  }
  // On failure the assertion leaves this helper alone; the failure is recorded and the calling
  // test goes on.
  void ShowActive() { ASSERT_TRUE(Backend().ShowActive(Form.get())); }
  // Replaces three handlers of the control but not OnKeyPress, which a test sets itself when it
  // wants the characters too. AName is captured by copy, since the handlers run after the argument
  // is gone. An entry such as "bt after 257 32" holds the name, the message number and its WParam.
  void Record(IControl* AControl, const std::string& AName) {
    AControl->OnClick = [this, AName] { Events.push_back(AName + " click"); };
    AControl->OnMouseDown = [this, AName] { Events.push_back(AName + " down"); };
    AControl->OnAfterMessage = [this, AName](std::uint32_t AMessage, std::uint64_t AWParam) {
      Events.push_back(AName + " after " + std::to_string(AMessage) + " " + std::to_string(AWParam));
    };
  }
  // The position counts from the control's own corner. The default 5, 5 falls inside a check box
  // of 20 by 20 and a label 14 high.
  void Click(IControl* AAt, int AX = 5, int AY = 5) {
    Backend().PressMouse(AAt, AX, AY);
    Backend().ReleaseMouse(AAt, AX, AY);
  }
  void Type(int AVirtualKey) {
    Backend().PressKey(AVirtualKey);
    Backend().ReleaseKey(AVirtualKey);
  }

  IPage* Page = nullptr;
  Strings Events;
};

TEST_P(EventsContract, AButtonsClickComesBeforeTheMessageAfterIt) {
  // Drawn by the system and drawn in the skin's colours, a button behaves the same.
  for (const bool skinned : {false, true}) {
    SCOPED_TRACE(skinned ? "skinned" : "native");
    IButton* button = Form->CreateButton(Page, skinned ? "btSkinned" : "btNative");
    button->SetBounds({392, 58, 125, 28});
    button->SetSkinSection("BUTTON");
    Form->ApplySkin(skinned ? Backend().ProgramSkin() : std::string());
    // Without this a skin that did not take would run the native case twice and still pass.
    ASSERT_EQ(Backend().DrawnInSkinColours(button), skinned);
    ShowActive();
    Record(button, "bt");
    // -1 leaves the typed character alone.
    const struct {
      const char* Name;
      int Key;
      int TypedBecomes;
      // The "|" parts press from release. A blank clicks on release, after the bar; Enter clicks
      // on press, before it. The character left by the handler decides: Enter turned into a blank
      // clicks on release as a blank does, and 0 takes away the click but not the message 257
      // after it.
      Strings Expected;
    } cases[] = {
        {"blank", VirtualKey::Space, -1, {"key 32", "|", "bt click", "bt after 257 32"}},
        {"Enter pushes the focused button", VirtualKey::Return, -1, {"key 13", "bt click", "|", "bt after 257 13"}},
        {"Enter typed as a blank", VirtualKey::Return, ' ', {"key 13", "|", "bt click", "bt after 257 13"}},
        {"Enter swallowed", VirtualKey::Return, 0, {"key 13", "|", "bt after 257 13"}},
        {"blank swallowed", VirtualKey::Space, 0, {"key 32", "|", "bt after 257 32"}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Name);
      Events.clear();
      button->OnKeyPress = [this, &c](char& AKey) {
        // Logged before the change below, so Enter turned into a blank still reads "key 13". The
        // char is promoted to int, which gives its number and not the letter.
        Events.push_back("key " + std::to_string(AKey));
        if (c.TypedBecomes >= 0) AKey = static_cast<char>(c.TypedBecomes);
      };
      button->SetFocus();
      // PressKey names no control, so the keys reach the button only while it has the focus.
      ASSERT_TRUE(button->Focused());
      Backend().PressKey(c.Key);
      Events.push_back("|");
      Backend().ReleaseKey(c.Key);
      EXPECT_EQ(Events, c.Expected);
    }
    Events.clear();
    Click(button, 10, 10);
    EXPECT_EQ(Events, (Strings{"bt down", "bt click", "bt after 514 0"}));
    // The next pass puts its button at the same bounds, so this one must not stay there to catch
    // the mouse.
    button->SetVisible(false);
  }
}

TEST_P(EventsContract, AWebLinkTakesTheFocusItsKeysAndItsClick) {
  IWebLink* link = Form->CreateWebLink(Page, "wlOpenReleaseNotes");
  link->SetBounds({119, 74, 389, 23});
  link->SetCaption("Click here to see what's new");
  ShowActive();
  Record(link, "wl");
  link->OnKeyPress = [this](char& AKey) { Events.push_back("key " + std::to_string(AKey)); };
  EXPECT_TRUE(Backend().InTabOrder(link));
  link->SetFocus();
  ASSERT_TRUE(link->Focused());
  for (const int key : {VirtualKey::Return, VirtualKey::Space}) Type(key);
  Click(link, 10, 10);
  // Unlike a button, the link does not act on Enter or a blank: both keys leave their character
  // and message entries, and the one "wl click" comes from the mouse.
  EXPECT_EQ(Events, (Strings{"key 13", "wl after 257 13", "key 32", "wl after 257 32", "wl down", "wl click",
                             "wl after 514 0"}));
}

// A user who reaches the link with Tab must see that it has the focus: its
// picture changes around the text, and only there, not across the control.
TEST_P(EventsContract, AWebLinkReachedWithTabMarksItsTextAsFocused) {
  // Created before the link, so that one Tab from here lands on it.
  ICheckBox* before = Form->CreateCheckBox(Page, "chkAgreeWithLicense");
  before->SetBounds({50, 20, 20, 20});
  IWebLink* link = Form->CreateWebLink(Page, "wlOpenReleaseNotes");
  // The update page's link: wider and taller than its text.
  link->SetAutoSize(false);
  link->SetBounds({119, 74, 389, 23});
  link->SetCaption("Click here to see what's new");
  link->SetFont({"Tahoma", -13, false, true});
  ShowActive();
  before->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return before->Focused(); }));
  // Having the focus does not prove that the change is drawn yet. Handling what waits first lets
  // the picture settle before its pixels are read.
  HandleWaitingMessages();
  const TUiBackend::TPixels unfocused = Backend().PixelsOf(link);
  Type(VirtualKey::Tab);
  ASSERT_TRUE(WaitUntil([&] { return link->Focused(); }));
  HandleWaitingMessages();
  const TUiBackend::TPixels focused = Backend().PixelsOf(link);
  // The loop below reads both pictures with the same coordinates, so their sizes must agree.
  ASSERT_EQ(focused.Width, unfocused.Width);
  ASSERT_EQ(focused.Height, unfocused.Height);

  // The smallest box around the points added, edges inclusive. It starts inside out, with Left and
  // Top above any coordinate and Right and Bottom at -1, so the first point sets all four: Add(3,
  // 4) gives 3, 4, 3, 4. With no point added, Right stays -1 and the box is empty.
  struct TBox {
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    void Add(int AX, int AY) {
      Left = std::min(Left, AX), Top = std::min(Top, AY), Right = std::max(Right, AX), Bottom = std::max(Bottom, AY);
    }
    bool Empty() const { return Right < 0; }
  } text, changed;
  // The text's ink, underline included, against the colour far from it.
  const std::uint32_t background = unfocused.At(unfocused.Width - 1, unfocused.Height - 1);
  for (int y = 0; y < focused.Height; ++y)
    for (int x = 0; x < focused.Width; ++x) {
      if (unfocused.At(x, y) != background) text.Add(x, y);
      if (focused.At(x, y) != unfocused.At(x, y)) changed.Add(x, y);
    }
  ASSERT_FALSE(text.Empty()) << "the link draws no text";
  ASSERT_FALSE(changed.Empty()) << "the link in focus looks as it does without it";
  // Around the text: the mark encloses the ink and keeps within a few pixels of it.
  const int reach = 5;
  EXPECT_LE(changed.Left, text.Left);
  EXPECT_LE(changed.Top, text.Top);
  EXPECT_GE(changed.Right, text.Right);
  EXPECT_GE(changed.Bottom, text.Bottom);
  EXPECT_GE(changed.Left, text.Left - reach);
  EXPECT_GE(changed.Top, text.Top - reach);
  EXPECT_LE(changed.Right, text.Right + reach);
  EXPECT_LE(changed.Bottom, text.Bottom + reach);

  before->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return before->Focused(); }));
  HandleWaitingMessages();
  EXPECT_EQ(Backend().PixelsOf(link).Rgb, unfocused.Rgb) << "the mark stays after the focus left";
}

TEST_P(EventsContract, ATypedCharacterCanBeSwallowedOrChangedBeforeTheCheckBoxActs) {
  for (const bool skinned : {false, true}) {
    SCOPED_TRACE(skinned ? "skinned" : "native");
    ICheckBox* box = Form->CreateCheckBox(Page, skinned ? "chkSkinned" : "chkNative");
    box->SetBounds({50, 94, 20, 20});
    box->SetSkinSection("CHECKBOX");
    Form->ApplySkin(skinned ? Backend().ProgramSkin() : std::string());
    ShowActive();
    int clicks = 0;
    box->OnClick = [&clicks] { ++clicks; };
    // The character left by the handler decides, not the key pressed: the X key toggles once its
    // letter becomes a blank, and the blank key does nothing once it becomes an x. Enter does not
    // toggle even when left alone.
    const struct {
      const char* Name;
      int Key;
      int TypedBecomes;
      bool Toggles;
    } cases[] = {
        {"blank as typed", VirtualKey::Space, -1, true},
        {"blank swallowed", VirtualKey::Space, 0, false},
        {"blank changed to a letter", VirtualKey::Space, 'x', false},
        {"letter changed to a blank", 'X', ' ', true},
        {"Enter swallowed", VirtualKey::Return, 0, false},
        {"Enter as typed", VirtualKey::Return, -1, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Name);
      // Each case starts unchecked, so Checked() afterwards equals Toggles. The count is cleared
      // after this call, to hold the clicks of the key alone.
      box->SetChecked(false);
      clicks = 0;
      box->OnKeyPress = [&c](char& AKey) {
        if (c.TypedBecomes >= 0) AKey = static_cast<char>(c.TypedBecomes);
      };
      box->SetFocus();
      Type(c.Key);
      EXPECT_EQ(box->Checked(), c.Toggles);
      EXPECT_EQ(clicks, c.Toggles ? 1 : 0);
    }
    // A click toggles, a change in code does not click.
    clicks = 0;
    // The last case left the box unchecked, so one click checks it. The count is read after
    // SetChecked(false) as well and must still be 1.
    Click(box);
    EXPECT_TRUE(box->Checked());
    box->SetChecked(false);
    EXPECT_EQ(clicks, 1);
    box->SetVisible(false);
  }
}

TEST_P(EventsContract, ATypedCharacterReachesOnlyTheFocusedControl) {
  ICheckBox* box = Form->CreateCheckBox(Page, "chkAgreeWithLicense");
  ShowActive();
  std::string boxKeys, pageKeys;
  box->OnKeyPress = [&boxKeys](char& AKey) { boxKeys += AKey; };
  // Set just to catch a character passed on to the parent; its string has to stay empty.
  Page->OnKeyPress = [&pageKeys](char& AKey) { pageKeys += AKey; };
  box->SetFocus();
  // The check box has no use for a letter, yet its parent never sees it.
  for (const int key : {int{'A'}, int{'B'}, VirtualKey::Return}) Type(key);
  // No shift key is held, so the keys A and B type small letters, and Enter types a carriage
  // return.
  EXPECT_EQ(boxKeys, "ab\r");
  EXPECT_EQ(pageKeys, "");
}

TEST_P(EventsContract, AMouseMessageStaysWithTheControlItHit) {
  ILabel* label = Form->CreateLabel(Page, "lblLicenseAgreement");
  label->SetAutoSize(false);
  label->SetBounds({72, 96, 200, 14});
  ShowActive();
  Record(label, "lbl");
  Record(Page, "page");
  Click(label);
  EXPECT_EQ(Events, (Strings{"lbl down", "lbl click", "lbl after 514 0"}));

  Events.clear();
  // 5, 5 on the page lies clear of the label, which starts at 72, 96.
  Click(Page);
  EXPECT_EQ(Events, (Strings{"page down", "page click", "page after 514 0"}));

  // Released off the label, a press is no click.
  Events.clear();
  Backend().PressMouse(label, 5, 5);
  // The label is 200 wide, so x = 500 is well past its edge. It still gets the message for the
  // release, and the page, which is recording too, gets nothing.
  Backend().ReleaseMouse(label, 500, 5);
  EXPECT_EQ(Events, (Strings{"lbl down", "lbl after 514 0"}));
}

TEST_P(EventsContract, AHandlersExceptionReachesTheHookAndTheFormGoesOn) {
  Strings reported;
  // The hook writes to a local variable, so the previous one is put back before the test ends.
  TExceptionHook previous =
      SetApplicationExceptionHook([&reported](const std::exception& E) { reported.emplace_back(E.what()); });
  IButton* button = Form->CreateButton(Page, "btDownload");
  button->SetBounds({157, 161, 226, 28});
  ICheckBox* box = Form->CreateCheckBox(Page, "chkAgree");
  ShowActive();
  int clicks = 0;
  button->OnClick = [&clicks] {
    // Failing just once lets the second click show that the button still works after an exception.
    if (++clicks == 1) throw std::runtime_error("first click fails");
  };
  // An int is no std::exception and has no text of its own, so the hook is expected to get one
  // reading "unknown exception".
  box->OnKeyPress = [](char&) { throw 42; };
  for (int i = 0; i < 2; ++i) Click(button);
  box->SetFocus();
  Backend().PressKey('A');
  SetApplicationExceptionHook(previous);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(reported, (Strings{"first click fails", "unknown exception"}));
}

TEST_P(EventsContract, APostedTabMovesTheFocusOnLater) {
  ICheckBox* first = Form->CreateCheckBox(Page, "chkAgreeWithLicense");
  ICheckBox* second = Form->CreateCheckBox(Page, "chkAgreeWithLevelAgreement");
  ShowActive();
  std::string typed;
  first->OnKeyPress = [&typed](char& AKey) { typed += AKey; };
  first->SetFocus();
  ASSERT_TRUE(first->Focused());
  first->PostKeyDown(VirtualKey::Tab);
  EXPECT_TRUE(first->Focused()) << "queued, not handled at once";
  // The posted key is handled while this waits, which is why the focus was still on the first box
  // just above.
  ASSERT_TRUE(WaitUntil([&] { return second->Focused(); }));
  EXPECT_EQ(typed, "") << "a Tab types no character";
}

TEST_P(EventsContract, OutOfTheTabOrderAButtonStillTakesAClick) {
  IButton* first = Form->CreateButton(Page, "btUpdateUpdateBottom");
  first->SetBounds({160, 0, 220, 28});
  IButton* second = Form->CreateButton(Page, "btCancelUpdateBottom");
  ICheckBox* box = Form->CreateCheckBox(Page, "chkAgree");
  ILabel* label = Form->CreateLabel(Page, "lbText");
  first->SetTabStop(false);
  // Asks for a tab stop on a control that cannot take the focus; the checks below expect it to
  // have no effect.
  label->SetTabStop(true);
  ShowActive();
  box->SetFocus();
  box->PostKeyDown(VirtualKey::Tab);
  ASSERT_TRUE(WaitUntil([&] { return !box->Focused(); }));
  // From the box, the Tab skips the label, wraps round to the start, skips the first button and
  // stops at the second.
  EXPECT_TRUE(second->Focused()) << "the Tab passes over the button out of the order, and over the label";
  EXPECT_FALSE(Backend().InTabOrder(first));
  EXPECT_FALSE(Backend().InTabOrder(label)) << "a label never takes the focus";
  Backend().PressMouse(first, 5, 5);
  // Checked between press and release: the press alone moves the focus, even to a button that Tab
  // passes over.
  EXPECT_TRUE(first->Focused());
  Backend().ReleaseMouse(first, 5, 5);
}

TW_UI_CONTRACT(EventsContract);

}  // namespace
