// Aligned controls follow their parent's size; forms keep their corner,
// border and first position as asked, on every backend.
#include "UiContract.h"

namespace {

// Gives controls an alignment or forms a size, border or position, and compares the resulting
// rectangles with exact numbers. Alignment is read through the controls' own Bounds(), while the
// frame, its buttons and the fill are read through Backend(), so that the form's own record is
// checked against the window. Rectangles are written as left, top, width, height. Tests that call
// Ui().SetMainForm clear it again or destroy that form, because the setting lives outside the
// fixture's form.
class LayoutContract : public FormContractTest {
 protected:
  // The promotion page: a picture along its top, 1 pixel in from the left
  // and 15 from the right.
  struct TPromoPage {
    IPageControl* Pages;
    IPage* Page;
    IImage* Picture;
  };
  // The margins go left, top, right, bottom. Top alignment keeps the picture's height of 175 and
  // replaces its width of 100: on a page 534 wide it becomes 534 - 1 - 15 = 518.
  TPromoPage MakePromoPage() {
    IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
    pages->SetBounds({0, 0, 534, 185});
    IPage* page = pages->AddPage("tsPromo");
    IImage* picture = Form->CreateImage(page, "PromoImage");
    picture->SetBounds({0, 0, 100, 175});
    picture->SetAlign(TAlign::alTop, {1, 0, 15, 0});
    return {pages, page, picture};
  }
};

TEST_P(LayoutContract, AlignedControlsShareTheirParentAndFollowItsSize) {
  // The agreement viewer's layout: text above a bottom panel, OK at its right.
  Form->SetResizable(true);
  Form->SetClientSize(800, 700);
  IPanel* panel = Form->CreatePanel(nullptr, "pnlBottom");
  // Only the height of 41 survives the bottom alignment; the width comes from the form.
  panel->SetBounds({0, 0, 100, 41});
  panel->SetAlign(TAlign::alBottom, {0, 0, 0, 0});
  IMemo* memo = Form->CreateMemo(nullptr, "FMemo");
  // The client control gets what the others leave, so its size changes whenever one of them is
  // shown or resized.
  memo->SetAlign(TAlign::alClient, {0, 0, 0, 0});
  IButton* ok = Form->CreateButton(panel, "btOk");
  ok->SetBounds({0, 0, 75, 25});
  ok->SetAlign(TAlign::alRight, {3, 5, 5, 5});
  // A hidden control takes no room.
  ILabel* hidden = Form->CreateLabel(nullptr, "lbHidden");
  hidden->SetVisible(false);
  // No margins are given here, and the bounds expected once it is shown point to a default of 3 on
  // each side.
  hidden->SetAlign(TAlign::alTop);

  // The panel starts at 700 - 41 = 659, which is also the memo's height. The button keeps its
  // width of 75 and ends 5 short of the right edge, at 800 - 5 - 75 = 720; its height is the
  // panel's less both margins, 41 - 5 - 5 = 31.
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 659, 800, 41}));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 0, 800, 659}));
  EXPECT_EQ(ok->Bounds(), (TBounds{720, 5, 75, 31}));

  Form->SetClientSize(600, 400);
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 359, 600, 41}));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 0, 600, 359}));
  EXPECT_EQ(ok->Bounds(), (TBounds{520, 5, 75, 31}));

  // Shown, a top control takes its place above the client one.
  hidden->SetBounds({0, 0, 10, 20});
  hidden->SetVisible(true);
  // The width is 600 - 3 - 3 = 594. The label takes 3 + 20 + 3 = 26 from the top, so the memo
  // starts at 26 and keeps 359 - 26 = 333.
  EXPECT_EQ(hidden->Bounds(), (TBounds{3, 3, 594, 20}));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 26, 600, 333}));

  // Moved away from its side, an aligned control goes back there.
  panel->SetBounds({10, 10, 100, 41});
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 359, 600, 41}));

  // Released, a control keeps its bounds and no longer follows.
  memo->SetAlign(TAlign::alNone);
  // The panel still follows, to 500 - 41 = 459, which shows that releasing the memo did not stop
  // alignment for the others.
  Form->SetClientSize(700, 500);
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 26, 600, 333}));
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 459, 700, 41}));
}

TEST_P(LayoutContract, TopAlignedImageKeepsItsMarginsOnAPage) {
  Form->SetClientSize(534, 511);
  const auto [pages, page, promo] = MakePromoPage();
  Form->Show();
  // On a shown form the page's width is waited for, not read at once; the picture is checked after
  // that because its size derives from the page's.
  ASSERT_TRUE(WaitUntil([&] { return page->Bounds().Width == 534; }));
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 518, 175}));
  pages->SetBounds({0, 0, 600, 185});
  ASSERT_TRUE(WaitUntil([&] { return page->Bounds().Width == 600; })) << "the page follows its control";
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 584, 175})) << "the picture follows the page";
}

TEST_P(LayoutContract, APageFollowsItsControlWhileTheFormIsHidden) {
  const auto [pages, page, promo] = MakePromoPage();
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 518, 175}));
  pages->SetBounds({0, 0, 600, 185});
  // Read with no wait: on a hidden form the new size has to be there when SetBounds returns. The
  // page fills its control completely, with nothing taken off for tabs or a border.
  EXPECT_EQ(page->Bounds(), (TBounds{0, 0, 600, 185}));
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 584, 175}));
}

TEST_P(LayoutContract, ClientSizeKeepsTheTopLeftCornerAndAFixedBorder) {
  Form->SetResizable(false);
  Form->SetBorderIcons(true, true, false);
  Form->SetClientSize(534, 511);
  Form->Show();
  Backend().MoveFrame(Form.get(), 100, 80);
  // The corner is read back after the move, so the later comparison does not depend on the frame
  // landing exactly at 100, 80.
  const TBounds before = Backend().FrameOf(Form.get());
  Form->SetClientSize(534, 289);
  EXPECT_EQ(Form->ClientWidth(), 534);
  EXPECT_EQ(Form->ClientHeight(), 289);
  // Asks the window itself, since ClientWidth() and ClientHeight() could repeat the requested size
  // without the window having it.
  const TBounds client = Backend().NativeClientOf(Form.get());
  EXPECT_EQ(client.Width, 534);
  EXPECT_EQ(client.Height, 289);
  const TBounds after = Backend().FrameOf(Form.get());
  EXPECT_EQ(after.Left, before.Left);
  EXPECT_EQ(after.Top, before.Top);
  EXPECT_TRUE(Backend().FixedAtItsSize(Form.get()));
  EXPECT_FALSE(Backend().Sizeable(Form.get()));

  Form->SetResizable(true);
  EXPECT_TRUE(Backend().Sizeable(Form.get()));
  EXPECT_EQ(Form->ClientWidth(), 534) << "another border keeps the client area";
  EXPECT_EQ(Form->ClientHeight(), 289);
}

TEST_P(LayoutContract, BorderIconsBecomeWindowButtons) {
  Form->SetClientSize(300, 200);
  const struct {
    bool SystemMenu, Minimize, Maximize;
  } cases[] = {{true, true, false}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SystemMenu << c.Minimize << c.Maximize);
    Form->SetBorderIcons(c.SystemMenu, c.Minimize, c.Maximize);
    const TUiBackend::TFrameButtons buttons = Backend().FrameButtonsOf(Form.get());
    EXPECT_TRUE(buttons.Caption);
    EXPECT_EQ(buttons.SystemMenu, c.SystemMenu);
    // Close has no setting of its own and goes with the system menu. The caption stays even when
    // all three are off.
    EXPECT_EQ(buttons.Close, c.SystemMenu);
    EXPECT_EQ(buttons.Minimize, c.Minimize);
    EXPECT_EQ(buttons.Maximize, c.Maximize);
    // Other buttons may change the frame, but the client area must keep its size.
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->ClientHeight(), 200);
  }
  // Changing them on screen leaves the window on screen.
  Form->Show();
  Form->SetBorderIcons(true, true, false);
  EXPECT_TRUE(Backend().OnScreen(Form.get()));
}

TEST_P(LayoutContract, FirstShowCentresOnTheScreenOrOnTheMainForm) {
  Form->SetResizable(false);
  Form->SetClientSize(534, 352);
  Form->SetPosition(TFormPosition::poScreenCenter);
  Form->Show();
  const TBounds area = Backend().WorkAreaOf(Form.get());
  const TBounds main = Backend().FrameOf(Form.get());
  ExpectCentred(main, area, 1);
  // Must come before the viewer is shown, as poMainFormCenter takes its centre from this form.
  Ui().SetMainForm(Form.get());

  std::unique_ptr<IForm> viewer = Ui().CreateForm("fmViewer");
  viewer->SetClientSize(300, 200);
  viewer->SetPosition(TFormPosition::poMainFormCenter);
  viewer->Show();
  ExpectCentred(Backend().FrameOf(viewer.get()), main, 1);
  EXPECT_TRUE(Backend().KeptAbove(viewer.get(), Form.get()));

  // Moved away, the main form does not call it back at the next show.
  Backend().MoveFrame(viewer.get(), 5, 5);
  // The position setting counts for the first show only; a second show that centred again would
  // undo the move to 5, 5.
  viewer->Hide();
  viewer->Show();
  EXPECT_EQ(Backend().FrameOf(viewer.get()).Left, 5);
  EXPECT_EQ(Backend().FrameOf(viewer.get()).Top, 5);

  // Larger than the main form, a viewer keeps its caption on the screen.
  Form->SetClientSize(534, 50);
  // A low main form at the very top forces the clash: merely centred on it, a form 700 high would
  // start about (700 - 50) / 2 = 325 above the work area.
  Backend().MoveFrame(Form.get(), area.Left + 10, area.Top);
  std::unique_ptr<IForm> large = Ui().CreateForm("fmLarge");
  large->SetClientSize(800, 700);
  large->SetPosition(TFormPosition::poMainFormCenter);
  large->Show();
  EXPECT_GE(Backend().FrameOf(large.get()).Top, area.Top);
  // Ui() keeps the main form beyond this test's own variables, so it is cleared here.
  Ui().SetMainForm(nullptr);
}

// The agreement viewer's size: the window's own, frame included, centred on
// the main form and inside the work area wherever the main form is.
TEST_P(LayoutContract, OuterSizeIsTheWindowsAndStaysInsideTheWorkArea) {
  const TBounds area = Backend().WorkAreaOf(Form.get());
  Form->SetClientSize(534, 184);
  Form->Show();
  Ui().SetMainForm(Form.get());
  // Sizes above the work area are expected to shrink to it, while others stay as asked. With the
  // main form 300 down, a viewer 400 high has room to be centred, as it reaches 200 above the main
  // form's middle.
  const struct {
    const char* What;
    int MainLeft, MainTop;  // from the work area's top-left; negative: from its bottom-right
    int Width, Height;
    int ShownWidth, ShownHeight;
  } cases[] = {
      {"centred", 100, 300, 500, 400, 500, 400},
      {"main form in the bottom-right corner", -10, -10, 500, 400, 500, 400},
      {"main form in the top-left corner", 0, 0, 500, 400, 500, 400},
      {"taller than the work area", 100, 300, 500, area.Height + 300, 500, area.Height},
      {"wider than the work area", 100, 300, area.Width + 300, 400, area.Width, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const TBounds before = Backend().FrameOf(Form.get());
    // A negative offset is subtracted, so -10 pushes the main form 10 pixels past the edge. With a
    // right edge of 1920 and a frame 550 wide, the left is 1920 - 550 + 10 = 1380 and the frame
    // ends at 1930.
    Backend().MoveFrame(Form.get(), c.MainLeft >= 0 ? area.Left + c.MainLeft : area.Right() - before.Width - c.MainLeft,
                        c.MainTop >= 0 ? area.Top + c.MainTop : area.Bottom() - before.Height - c.MainTop);
    // A fresh viewer for each case, because a form is centred at its first show.
    std::unique_ptr<IForm> viewer = Ui().CreateForm("fmAgreement");
    viewer->SetBorderIcons(true, false, true);
    viewer->SetPosition(TFormPosition::poMainFormCenter);
    viewer->SetOuterSize(c.Width, c.Height);
    viewer->Show();
    const TBounds shown = Backend().FrameOf(viewer.get());
    EXPECT_EQ(shown.Width, c.ShownWidth);
    EXPECT_EQ(shown.Height, c.ShownHeight);
    EXPECT_GE(shown.Left, area.Left);
    EXPECT_GE(shown.Top, area.Top);
    EXPECT_LE(shown.Right(), area.Right());
    EXPECT_LE(shown.Bottom(), area.Bottom());
    // The corner cases are left out: there the viewer has to be pushed inside and cannot share the
    // centre.
    if (c.MainLeft == 100) {
      // Where it fits, its centre is the main form's.
      const TBounds main = Backend().FrameOf(Form.get());
      // Left plus right is twice the centre, which avoids halving. A viewer 500 wide over a frame
      // of 541 starts 20 in and gives 540 against 541, hence the 1 allowed. A direction in which
      // the viewer was cut down is not compared.
      if (c.ShownWidth == c.Width) EXPECT_LE(std::abs((shown.Left + shown.Right()) - (main.Left + main.Right())), 1);
      if (c.ShownHeight == c.Height) EXPECT_LE(std::abs((shown.Top + shown.Bottom()) - (main.Top + main.Bottom())), 1);
    }
  }
  Ui().SetMainForm(nullptr);
}

TEST_P(LayoutContract, AMainFormThatGoesIsForgotten) {
  std::unique_ptr<IForm> main = Ui().CreateForm("fmMain");
  Ui().SetMainForm(main.get());
  // Destroying the form must also clear the pointer kept by Ui(), or MainForm() would return one
  // to a form that is gone.
  main.reset();
  EXPECT_EQ(Ui().MainForm(), nullptr);
}

TEST_P(LayoutContract, TheFormsColourIsTheWindowsUntilButtonFace) {
  Form->SetClientSize(50, 40);
  EXPECT_EQ(Backend().FillOf(Form.get()), TUiBackend::TFill::Window);
  IPanel* panel = Form->CreatePanel(nullptr, "pnlBottom");
  panel->SetBounds({0, 0, 20, 20});
  // Called after the panel exists, so the panel has to follow a later change of its parent and not
  // just take the colour at creation.
  Form->SetColorBtnFace();
  EXPECT_EQ(Backend().FillOf(Form.get()), TUiBackend::TFill::ButtonFace);
  EXPECT_EQ(Backend().FillOf(panel), TUiBackend::TFill::ButtonFace) << "a panel has its parent's colour";
}

TW_UI_CONTRACT(LayoutContract);

}  // namespace
