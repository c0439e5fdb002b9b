// Each kind of control on every backend: a named native object of its kind on
// its parent, bounds, visibility, pages, fonts, and what labels, gauges,
// memos, images and the hint show.
#include <set>
#include <stdexcept>
#include <string>

#include "UiContract.h"

namespace {

using TKind = TUiBackend::TKind;

class ControlsContract : public FormContractTest {};

TEST_P(ControlsContract, EveryKindIsANamedNativeObjectOfItsKindOnItsParent) {
  // These three are made ahead of the table because later rows name them as parents.
  IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
  IPage* page = pages->AddPage("tsMain");
  IPanel* panel = Form->CreatePanel(page, "pnlBottom");
  const struct {
    IControl* Control;
    const char* Name;
    TKind Kind;
    IControl* Parent;  // null: the form
  } cases[] = {
      {pages, "pcTop", TKind::PageControl, nullptr},
      {page, "tsMain", TKind::Page, pages},
      {panel, "pnlBottom", TKind::Panel, page},
      {Form->CreateLabel(page, "lbHeader"), "lbHeader", TKind::Label, page},
      {Form->CreateWebLink(page, "wlOpenReleaseNotes"), "wlOpenReleaseNotes", TKind::WebLink, page},
      {Form->CreateImage(page, "iMainLogo"), "iMainLogo", TKind::Image, page},
      {Form->CreateCheckBox(panel, "chkAgreeWithLicense"), "chkAgreeWithLicense", TKind::CheckBox, panel},
      {Form->CreateButton(panel, "btDownload"), "btDownload", TKind::Button, panel},
      {Form->CreateGauge(nullptr, "prMain"), "prMain", TKind::Gauge, nullptr},
      {Form->CreateMarquee(nullptr, "prMainMarquee"), "prMainMarquee", TKind::Marquee, nullptr},
      {Form->CreateMemo(nullptr, "FMemo"), "FMemo", TKind::Memo, nullptr},
  };
  EXPECT_EQ(Form->Name(), "fmTest");
  EXPECT_EQ(Backend().NativeParentOf(Form.get()), nullptr) << "a window of its own";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const void* native = Backend().NativeOf(c.Control);
    // Stops on null, because FindByName gives null for a name it does not find and the comparison
    // below would then pass for a missing control.
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(c.Control->Name(), c.Name);
    EXPECT_TRUE(Backend().IsNativeKind(c.Control, c.Kind));
    EXPECT_EQ(Backend().NativeParentOf(c.Control), Backend().NativeOf(c.Parent ? c.Parent : Form.get()));
    // Tests and accessibility tools find controls by their design names.
    EXPECT_EQ(Backend().FindByName(Form.get(), c.Name), native);
  }
  // A name that no control has gives null, so the matches above cannot come from a search that
  // returns just anything.
  EXPECT_EQ(Backend().FindByName(Form.get(), "btNone"), nullptr);
}

// The same rectangle is read through the toolkit and through the control. Right and Bottom are the
// edges just past the control: 50 + 20 = 70 and 94 + 20 = 114.
TEST_P(ControlsContract, BoundsAreTheNativePlaceInTheParent) {
  IPage* page = Form->CreatePageControl(nullptr, "pcBottom")->AddPage("tsInput");
  ICheckBox* box = Form->CreateCheckBox(page, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  EXPECT_EQ(Backend().NativeBoundsOf(box), (TBounds{50, 94, 20, 20}));
  const TBounds bounds = box->Bounds();
  EXPECT_EQ(bounds, (TBounds{50, 94, 20, 20}));
  EXPECT_EQ(bounds.Right(), 70);
  EXPECT_EQ(bounds.Bottom(), 114);
  // Moved by the toolkit's own means, the control reports where it stands.
  Backend().MoveNatively(box, {10, 11, 30, 31});
  EXPECT_EQ(box->Bounds(), (TBounds{10, 11, 30, 31}));
}

// Visible tells what was asked of the control itself, OnScreen what the user can see. A control on
// a hidden form is therefore visible but not on screen, and hiding the form later leaves its flag
// alone.
TEST_P(ControlsContract, VisibleIsTheControlsOwnFlag) {
  IButton* onHidden = Form->CreateButton(nullptr, "btHidden");
  EXPECT_TRUE(onHidden->Visible()) << "visible until hidden, though the form is not on screen";
  EXPECT_FALSE(Backend().OnScreen(onHidden));
  onHidden->SetVisible(false);
  EXPECT_FALSE(onHidden->Visible());

  Form->Show();
  ASSERT_TRUE(Form->Visible());
  IButton* onShown = Form->CreateButton(nullptr, "btLate");
  EXPECT_TRUE(onShown->Visible());
  EXPECT_TRUE(Backend().OnScreen(onShown)) << "a control made on a window on screen shows at once";
  // Hidden before the form was shown, the button must stay so; showing the form must not show
  // every child along with it.
  EXPECT_FALSE(Backend().OnScreen(onHidden));
  Form->Hide();
  EXPECT_FALSE(Form->Visible());
  EXPECT_TRUE(onShown->Visible());
}

TEST_P(ControlsContract, PagesShowOneAtATimeAndSwitchOnlyToTheirOwnControlsPages) {
  IPageControl* top = Form->CreatePageControl(nullptr, "pcTop");
  IPageControl* bottom = Form->CreatePageControl(nullptr, "pcBottom");
  top->SetBounds({0, 0, 534, 145});
  IPage* main = top->AddPage("tsMain");
  IPage* promo = top->AddPage("tsPromo");
  IPage* input = bottom->AddPage("tsInput");
  EXPECT_EQ(top->ActivePage(), main) << "the first page added";
  top->SetActivePage(promo);
  EXPECT_EQ(top->ActivePage(), promo);
  EXPECT_TRUE(promo->Visible());
  EXPECT_FALSE(main->Visible()) << "one page at a time";
  // A page of another control is ignored without an exception, and neither control changes its
  // active page.
  top->SetActivePage(input);
  EXPECT_EQ(top->ActivePage(), promo) << "a page of another page control";
  top->SetActivePage(main);
  EXPECT_EQ(top->ActivePage(), main);
  EXPECT_EQ(bottom->ActivePage(), input);
  Form->Show();
  EXPECT_TRUE(Backend().OnScreen(main));
  EXPECT_FALSE(Backend().OnScreen(promo));
  // Layout may happen only once events are processed, so the bounds are waited for and not read
  // straight away.
  EXPECT_TRUE(WaitUntil([&] { return main->Bounds() == TBounds{0, 0, 534, 145}; })) << "a page fills its control";
  top->SetActivePage(promo);
  EXPECT_TRUE(WaitUntil([&] { return promo->Bounds() == TBounds{0, 0, 534, 145}; }));
}

// Here tsPromo is never made active. It must have its full size all the same, so that what is
// placed by the page's size is right before the page is first seen.
TEST_P(ControlsContract, APageFillsItsControlBeforeItIsActive) {
  IPageControl* top = Form->CreatePageControl(nullptr, "pcTop");
  top->SetBounds({0, 0, 534, 145});
  top->AddPage("tsMain");
  IPage* promo = top->AddPage("tsPromo");
  Form->Show();
  EXPECT_TRUE(WaitUntil([&] { return promo->Bounds() == TBounds{0, 0, 534, 145}; }));
}

// Fonts are set in both orders, before the skin is applied and after, because a skin that brings
// its own font must not win over the design's in either. The drawn font is read back from the
// backend and not from the value that was set.
TEST_P(ControlsContract, DesignFontsAreTahomaAtTheirHeightAsTheControlsDrawThemUnderTheSkin) {
  IPage* page = Form->CreatePageControl(nullptr, "pcTop")->AddPage("tsUpdate");
  ILabel* header = Form->CreateLabel(page, "lbHeader");
  header->SetFont({"Tahoma", 23, true, false});
  ILabel* update = Form->CreateLabel(page, "lUpdateMainLabel");
  update->SetFont({"Tahoma", 18, true, false});
  ILabel* text = Form->CreateLabel(page, "lblTextProgress");
  text->SetFont({"Tahoma", 14, false, false});
  IWebLink* link = Form->CreateWebLink(page, "wlOpenReleaseNotes");
  link->SetFont({"Tahoma", -13, false, false});
  IButton* button = Form->CreateButton(page, "btDownload");
  button->SetSkinSection("BUTTON");
  Form->ApplySkin(Backend().ProgramSkin());
  // Made and given a font while the skin is on, as a viewer's button is.
  IButton* late = Form->CreateButton(page, "FCancelButton");
  late->SetSkinSection("BUTTON");
  late->SetFont({"Tahoma", -12, true, false});
  IButton* lateInherits = Form->CreateButton(page, "btOk");
  lateInherits->SetSkinSection("BUTTON");

  // A positive height is the cell's, a negative one the characters'.
  const struct {
    IControl* Control;
    int DesignHeight;
    // For a positive design height this is less than the cell, which also holds the space above
    // the characters: 23 gives 19, 18 gives 15 and 14 gives 12. For a negative one it is the same
    // number without its sign.
    int CharacterHeight;
    bool Bold;
    bool Underline;
  } cases[] = {{header, 23, 19, true, false},   {update, 18, 15, true, false}, {text, 14, 12, false, false},
               {link, -13, 13, false, true},  // a link is underlined whatever it is given
               {button, -11, 11, false, false}, {late, -12, 12, true, false},  {lateInherits, -11, 11, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control->Name());
    const TUiBackend::TDrawnFont font = Backend().DrawnFontOf(c.Control);
    EXPECT_EQ(font.Family, "Tahoma") << "the font is there to draw with";
    EXPECT_EQ(font.CharacterHeight, c.CharacterHeight);
    EXPECT_EQ(font.Bold, c.Bold);
    EXPECT_EQ(font.Underline, c.Underline);
  }
  // The default TFontSpec is also what the table expects for the two buttons not given a font by
  // then: height -11, neither bold nor underlined.
  EXPECT_EQ(button->Font(), TFontSpec{}) << "a control without a font of its own has its form's";
  EXPECT_TRUE(link->Font().Underline);

  // A font changed while the skin is on is what the control draws with next.
  button->SetFont({"Tahoma", -14, false, false});
  // The button drew with the form's font until now, so this also shows that a font of its own
  // takes over from the inherited one.
  EXPECT_EQ(Backend().DrawnFontOf(button).CharacterHeight, 14);
  // The form's font reaches the controls that have none of their own.
  Form->SetFont({"Tahoma", -12, false, false});
  // lateInherits has no font of its own and follows the form from 11 to 12; the header was given
  // one and stays at 19.
  EXPECT_EQ(Backend().DrawnFontOf(lateInherits).CharacterHeight, 12);
  EXPECT_EQ(Backend().DrawnFontOf(header).CharacterHeight, 19);
  // A control made after the change starts with the form's present font, not with the one the form
  // began with.
  IButton* later = Form->CreateButton(page, "btLater");
  EXPECT_EQ(Backend().DrawnFontOf(later).CharacterHeight, 12);
}

// The test above checks the height of the characters; this one checks the whole cell, which
// decides whether lines of text fit the design's bounds.
TEST_P(ControlsContract, APositiveDesignHeightIsTheHeightOfALineAsDrawn) {
  const struct {
    int DesignHeight;
    bool Bold;
  } cases[] = {{23, true}, {18, true}, {14, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DesignHeight);
    ILabel* label = Form->CreateLabel(nullptr, "lbHeader" + std::to_string(c.DesignHeight));
    label->SetFont({"Tahoma", c.DesignHeight, c.Bold, false});
    EXPECT_EQ(Backend().DrawnFontOf(label).CellHeight, c.DesignHeight);
  }
}

TEST_P(ControlsContract, LabelsShowAccelCharsAsWindowsDoes) {
  ILabel* label = Form->CreateLabel(nullptr, "lbHeader");
  // The label sizes itself to its text, so its width tells what is drawn. Each call sets both the
  // flag and the caption, so the two calls within one comparison may run in either order. The
  // caption itself must come back as written, with every '&'.
  const auto widthOf = [label](const char* ACaption, bool AShowAccelChar) {
    label->SetShowAccelChar(AShowAccelChar);
    label->SetCaption(ACaption);
    EXPECT_EQ(label->Caption(), ACaption);
    return label->Bounds().Width;
  };
  // "&&" shows one "&", "&Y" shows "Y" (underlined); without accelerators
  // each shows as written.
  EXPECT_EQ(widthOf("Q&&A", true), widthOf("Q&A", false));
  // With accelerators on, one of the two '&' is not drawn, so the text is narrower than the same
  // caption shown as written.
  EXPECT_LT(widthOf("Q&&A", true), widthOf("Q&&A", false));
  EXPECT_EQ(widthOf("&Yes", true), widthOf("Yes", false));
  EXPECT_LT(widthOf("&Yes", true), widthOf("&Yes", false));
}

// A last '&' has no character to underline, so the label is as wide as the one without it.
TEST_P(ControlsContract, ATrailingAccelCharShowsNothing) {
  ILabel* label = Form->CreateLabel(nullptr, "lbHeader");
  label->SetCaption("trailing&");
  // Kept as a number before the label gets its second caption, which changes its bounds.
  const int trailing = label->Bounds().Width;
  label->SetShowAccelChar(false);
  label->SetCaption("trailing");
  EXPECT_EQ(trailing, label->Bounds().Width);
}

TEST_P(ControlsContract, AutoSizeFollowsTheTextUnlessTurnedOff) {
  ILabel* label = Form->CreateLabel(nullptr, "lbProcess");
  // Too small for any of the captions on purpose, so a label that fails to grow is noticed. Left
  // and Top must stay where they were put.
  label->SetBounds({7, 2, 5, 5});
  label->SetCaption("Downloading");
  const TBounds shortText = label->Bounds();
  EXPECT_EQ(shortText.Left, 7);
  EXPECT_EQ(shortText.Top, 2);
  EXPECT_GT(shortText.Width, 5);
  label->SetCaption("Unable to connect. Retrying for 30 seconds...");
  EXPECT_GT(label->Bounds().Width, shortText.Width);

  // From here on the bounds belong to the caller: "Installing" is far narrower than 510, and the
  // label must not shrink to it.
  label->SetAutoSize(false);
  label->SetBounds({7, 2, 510, 17});
  label->SetCaption("Installing");
  EXPECT_EQ(label->Bounds(), (TBounds{7, 2, 510, 17}));

  // A word-wrapped label keeps its width and takes the lines' height.
  ILabel* wrapped = Form->CreateLabel(nullptr, "lUpdateMainLabel");
  wrapped->SetFont({"Tahoma", 18, true, false});
  // The height of 10 is less than one line, and the caption set below is much too long for one
  // line of 120, so the height has to grow while the width stays.
  wrapped->SetBounds({119, 19, 120, 10});
  wrapped->SetWordWrap(true);
  wrapped->SetCaption("Tillwright for Quayline v2.5.1 is available for download");
  EXPECT_EQ(wrapped->Bounds().Width, 120);
  EXPECT_GE(wrapped->Bounds().Height, 2 * Backend().DrawnFontOf(wrapped).CellHeight) << "two lines at least";
  // Checks the design's own number as well (2 * 18 = 36), so a cell height measured too small
  // cannot hide a label that is too low.
  EXPECT_GE(wrapped->Bounds().Height, 2 * 18);
  EXPECT_TRUE(Backend().WrapsNatively(wrapped));
}

// The percentage is cut, not rounded: 999 of 2000 is 49.95 and shows 49%. The row near the top of
// int shows 99% and needs a wider type on the way, since 2147483646 * 100 does not fit in 32 bits.
TEST_P(ControlsContract, GaugeShowsTheTruncatedShareAndItsSuffix) {
  IGauge* gauge = Form->CreateGauge(nullptr, "prMain");
  const struct {
    int MaxValue;
    int Progress;
    const char* Suffix;
    int KeptProgress;
    const char* Text;
  } cases[] = {
      {100, 40, "%", 40, "40%"},
      {2000, 999, "%", 999, "49%"},
      {100, 150, "%", 100, "100%"},  // beyond the end: kept at the end
      {100, -5, "%", 0, "0%"},
      {0, 5, "%", 0, "0%"},  // no range: an empty gauge
      {2147483647, 2147483646, "%", 2147483646, "99%"},
      {100, 40, " done", 40, "40 done"},
      {100, 40, " %p done", 40, "40 %p done"},  // no toolkit's placeholders mean anything here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    gauge->SetSuffix(c.Suffix);
    // The maximum goes first because progress is kept within the range in force. Set the other way
    // round, 2147483646 would be cut to the 0 left by the row before.
    gauge->SetMaxValue(c.MaxValue);
    gauge->SetProgress(c.Progress);
    EXPECT_EQ(gauge->MaxValue(), c.MaxValue);
    EXPECT_EQ(gauge->Progress(), c.KeptProgress);
    EXPECT_EQ(Backend().GaugeTextOf(gauge), c.Text);
  }
}

// "\r\n" counts as one break and not two, so the text with one break of each kind has four lines,
// and reading it gives "\r\n" for all of them.
TEST_P(ControlsContract, MemoTakesAnyLineBreakAndGivesCrLf) {
  IMemo* memo = Form->CreateMemo(nullptr, "FMemo");
  memo->SetBounds({0, 0, 300, 200});
  memo->SetText("First\r\nsecond\rthird\nfourth");
  EXPECT_EQ(memo->Text(), "First\r\nsecond\r\nthird\r\nfourth");
  EXPECT_EQ(Backend().MemoLookOf(memo).Lines, 4);
  memo->SetReadOnly(true);
  memo->SetWordWrap(true);
  memo->SetVerticalScrollBarOnly();
  const TUiBackend::TMemoLook look = Backend().MemoLookOf(memo);
  EXPECT_TRUE(look.ReadOnly);
  EXPECT_TRUE(look.WordWrap);
  EXPECT_TRUE(look.VerticalBar);
  EXPECT_FALSE(look.HorizontalBar);
  // Still the same control with the same text, wherever the toolkit had to make it anew.
  EXPECT_EQ(memo->Text(), "First\r\nsecond\r\nthird\r\nfourth");
  EXPECT_EQ(Backend().FindByName(Form.get(), "FMemo"), Backend().NativeOf(memo));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 0, 300, 200}));
  memo->SetWordWrap(false);
  EXPECT_FALSE(Backend().MemoLookOf(memo).WordWrap);
  // Turning the wrapping off must not lose the read-only flag set earlier, even if the toolkit
  // replaces its native control to do it.
  EXPECT_TRUE(Backend().MemoLookOf(memo).ReadOnly);

  const std::string longText(70000, 'x');
  // The memo is still read-only here: that stops the user's typing, not SetText. Without line
  // breaks in the text nothing is rewritten, so the length must come back exactly as 70000.
  memo->SetText(longText);
  EXPECT_EQ(memo->Text().size(), longText.size()) << "no 32 K limit";
}

TEST_P(ControlsContract, ImageShowsDecodedPicturesOnly) {
  const TPictureRef picture = Backend().SolidPicture(3, 2);
  ASSERT_NE(picture, nullptr);
  IImage* image = Form->CreateImage(nullptr, "imgOnlineAdds");
  image->SetBounds({0, 0, 20, 10});
  EXPECT_FALSE(Backend().ShowsAPicture(image));
  image->SetPicture(picture);
  EXPECT_EQ(image->Picture(), picture);
  EXPECT_TRUE(Backend().ShowsAPicture(image));

  // A valid TPicture with a size, but not one the backend made, so it has no native image to draw.
  struct TForeign : TPicture {
    int Width() const override { return 1; }
    int Height() const override { return 1; }
  };
  // The refusal must come before the old picture is let go, as the checks after it expect both the
  // reference and the display to be unchanged.
  EXPECT_THROW(image->SetPicture(std::make_shared<TForeign>()), std::invalid_argument);
  EXPECT_EQ(image->Picture(), picture) << "a refused picture changes nothing";
  EXPECT_TRUE(Backend().ShowsAPicture(image));
  // Null is a valid value that clears the image, unlike the foreign picture.
  image->SetPicture(nullptr);
  EXPECT_EQ(image->Picture(), nullptr);
  EXPECT_FALSE(Backend().ShowsAPicture(image));
}

// A link starts with the hand and a label without it. Setting crDefault takes the hand from the
// link, so it is a starting value and not fixed to the kind of control.
TEST_P(ControlsContract, TheHandShowsOverAWebLinkAndWhereverItIsAskedFor) {
  IWebLink* link = Form->CreateWebLink(nullptr, "wlOpenReleaseNotes");
  link->SetCaption("Release notes");
  ILabel* label = Form->CreateLabel(nullptr, "lbHeader");
  label->SetCaption("Header");
  EXPECT_TRUE(Backend().HandOver(link));
  EXPECT_FALSE(Backend().HandOver(label));
  label->SetCursor(TCursorKind::crHandPoint);
  EXPECT_TRUE(Backend().HandOver(label));
  link->SetCursor(TCursorKind::crDefault);
  EXPECT_FALSE(Backend().HandOver(link));
}

TEST_P(ControlsContract, BalloonHintShowsBelowTheControlsMiddleWithoutTakingTheFocus) {
  ICheckBox* box = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  // The window has to be active before the box can hold the focus, and the later check on the
  // focus would mean nothing without it.
  ASSERT_TRUE(Backend().ShowActive(Form.get()));
  box->SetFocus();
  IBalloonHint* hint = Form->BalloonHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->Showing());
  hint->Show(box, "Please accept License agreement");
  EXPECT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Text(), "Please accept License agreement");
  EXPECT_TRUE(Backend().HintOnScreen(hint));
  EXPECT_TRUE(Backend().HintBelongsTo(hint, Form.get()));
  EXPECT_TRUE(Backend().HintPointsBelow(hint, box));
  EXPECT_TRUE(box->Focused()) << "the hint took the focus";

  // A hint that is already showing takes the new text without Hide in between, and a null control
  // is accepted.
  hint->Show(nullptr, "Second");
  EXPECT_EQ(hint->Text(), "Second");
  hint->Hide();
  EXPECT_FALSE(hint->Showing());
  EXPECT_FALSE(Backend().HintOnScreen(hint));
}

TW_UI_CONTRACT(ControlsContract);

}  // namespace
