// The wizard form made through the control interfaces, over recording
// controls: what is created in which order and where, and how the pages
// size the window.

#include <gtest/gtest.h>

#include "fixtures/RecordingUi.h"
#include "wizard/uWizardControls.h"
#include "wizard/uWizardPages.h"

namespace {

using fixtures::TRecordingForm;

// Holds one recording form and the controls made on it, rebuilt for each test, so that a test may
// move or hide controls without touching another.
class FormLayout : public ::testing::Test {
 protected:
  // The two cancel buttons come from a second call that needs the finished controls: it is given
  // the form and the control set, and its buttons go onto pages the first call made.
  FormLayout() : Controls(CreateWizardControls(Form)) { CreateCancelButtons(Form, Controls); }

  TBounds BoundsOf(const std::string& AName) const { return Control(AName)->Bounds(); }
  // The lookup reports a missing name as a test failure that shows the name. It uses EXPECT
  // because the ASSERT macros return without a value, which a method with a result cannot do.
  IControl* Control(const std::string& AName) const {
    IControl* control = Form.Find(AName);
    EXPECT_NE(control, nullptr) << AName;
    return control;
  }

  // Must stay declared before Controls: members are initialised in this order, and the constructor
  // passes Form to the call that fills Controls.
  TRecordingForm Form{"fmMain"};
  TWizardControls Controls;
};

TEST_F(FormLayout, ControlsAreMadeInDesignOrderOnTheirPages) {
  // The row number is the order of creation, so a control made earlier or later shows up as a
  // wrong name at its index. The cancel buttons stand last, after all the pages, because they are
  // made by the second call.
  const struct {
    const char* Name;
    const char* Kind;
    const char* Parent;
  } expected[] = {
      {"pcTop", "PageControl", "fmMain"},
      {"pcBottom", "PageControl", "fmMain"},
      {"tsMain", "Page", "pcTop"},
      {"iMainLogo", "Image", "tsMain"},
      {"lbHeader", "Label", "tsMain"},
      {"tsProgressTop", "Page", "pcTop"},
      {"iLogoProgress", "Image", "tsProgressTop"},
      {"lblHeaderProgress", "Label", "tsProgressTop"},
      {"lblTextProgress", "Label", "tsProgressTop"},
      {"tsPromo", "Page", "pcTop"},
      {"PromoImage", "Image", "tsPromo"},
      {"tsUpdate", "Page", "pcTop"},
      {"Image2", "Image", "tsUpdate"},
      {"lUpdateMainLabel", "Label", "tsUpdate"},
      {"wlOpenReleaseNotes", "WebLink", "tsUpdate"},
      {"tsOnlineAdds", "Page", "pcTop"},
      {"imgOnlineAdds", "Image", "tsOnlineAdds"},
      {"tsInput", "Page", "pcBottom"},
      // The input page's tab order is this order.
      {"chkAgreeWithLicense", "CheckBox", "tsInput"},
      {"lblLicenseAgreement", "Label", "tsInput"},
      {"chkAgreeWithLevelAgreement", "CheckBox", "tsInput"},
      {"lblServiceLevelAgreement", "Label", "tsInput"},
      {"btDownload", "Button", "tsInput"},
      {"tsProgress", "Page", "pcBottom"},
      {"lbProcess", "Label", "tsProgress"},
      {"prMain", "Gauge", "tsProgress"},
      {"tsProgressMarq", "Page", "pcBottom"},
      {"lbProgressMarguee", "Label", "tsProgressMarq"},
      {"prMainMarquee", "Marquee", "tsProgressMarq"},
      {"tsUpdateBottom", "Page", "pcBottom"},
      {"btUpdateUpdateBottom", "Button", "tsUpdateBottom"},
      {"btCancelUpdateBottom", "Button", "tsUpdateBottom"},
      {"FCancelButton", "Button", "tsProgress"},
      {"FCancelMargButton", "Button", "tsProgressMarq"},
  };
  const auto& made = Form.Controls();
  // Stops the test on a different count, since the loop runs over the made controls and uses the
  // same index in the expected table.
  ASSERT_EQ(made.size(), std::size(expected));
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto& record = TRecordingForm::RecordOf(made[i]);
    EXPECT_EQ(made[i]->Name(), expected[i].Name) << i;
    EXPECT_EQ(record.Kind, expected[i].Kind) << expected[i].Name;
    // The parent is dereferenced on the next line, so a control without one has to end the test
    // here.
    ASSERT_NE(record.Parent, nullptr) << expected[i].Name;
    EXPECT_EQ(record.Parent->Name(), expected[i].Parent) << expected[i].Name;
  }
}

TEST_F(FormLayout, WindowAndControlsTakeTheirDesignedPlacesFontsAndCaptions) {
  EXPECT_FALSE(Form.Resizable);
  EXPECT_TRUE(Form.SystemMenu);
  EXPECT_TRUE(Form.MinimizeBox);
  EXPECT_FALSE(Form.MaximizeBox);
  EXPECT_EQ(Form.Position, TFormPosition::poScreenCenter);
  EXPECT_TRUE(Form.ColorBtnFace);
  EXPECT_EQ(Form.ClientWidth(), 534);
  // This is the height the window is created with, before any page is chosen. Once TWizardPages
  // shows the main and input pages it becomes 352, as the test of the window height checks.
  EXPECT_EQ(Form.ClientHeight(), 511);
  EXPECT_EQ(Form.Font(), (TFontSpec{"Tahoma", -11, false, false}));

  // The bounds are relative to the parent page and list left, top, width and height. The page
  // heights follow from them: the logo, for one, ends at 15 + 106 = 121.
  const struct {
    const char* Name;
    TBounds Bounds;
  } places[] = {
      {"iMainLogo", {50, 15, 106, 106}},
      {"lbHeader", {172, 15, 273, 23}},
      {"iLogoProgress", {50, 15, 106, 106}},
      {"lblHeaderProgress", {172, 15, 273, 23}},
      {"PromoImage", {1, 0, 518, 175}},
      {"Image2", {3, 10, 110, 110}},
      {"lUpdateMainLabel", {119, 19, 389, 36}},
      {"wlOpenReleaseNotes", {119, 74, 389, 23}},
      {"imgOnlineAdds", {5, 0, 508, 175}},
      {"chkAgreeWithLicense", {50, 94, 20, 20}},
      {"chkAgreeWithLevelAgreement", {50, 114, 20, 20}},
      {"btDownload", {157, 161, 226, 28}},
      {"prMain", {7, 21, 510, 30}},
      {"prMainMarquee", {7, 21, 508, 30}},
      {"btUpdateUpdateBottom", {160, 0, 220, 28}},
      {"btCancelUpdateBottom", {386, 0, 122, 28}},
      {"FCancelButton", {392, 58, 125, 28}},
      {"FCancelMargButton", {390, 58, 125, 28}},
  };
  for (const auto& p : places) EXPECT_EQ(BoundsOf(p.Name), p.Bounds) << p.Name;
  // These labels size themselves to their text, so just the left and top edges are compared; width
  // and height would depend on how the text is measured.
  for (const auto& [name, left, top] : {std::tuple{"lblTextProgress", 171, 53},
                                        {"lblLicenseAgreement", 72, 96},
                                        {"lblServiceLevelAgreement", 72, 117}}) {
    EXPECT_EQ(BoundsOf(name).Left, left) << name;
    EXPECT_EQ(BoundsOf(name).Top, top) << name;
    EXPECT_TRUE(TRecordingForm::RecordOf(Control(name)).AutoSize) << name;
  }

  const struct {
    const char* Name;
    TFontSpec Font;
  } fonts[] = {
      {"lbHeader", {"Tahoma", 23, true, false}},
      {"lblHeaderProgress", {"Tahoma", 23, true, false}},
      {"lblTextProgress", {"Tahoma", 14, false, false}},
      {"lUpdateMainLabel", {"Tahoma", 18, true, false}},
      {"wlOpenReleaseNotes", {"Tahoma", -13, false, true}},
      {"btDownload", {"Tahoma", -11, false, false}},
  };
  for (const auto& f : fonts) EXPECT_EQ(Control(f.Name)->Font(), f.Font) << f.Name;

  EXPECT_EQ(Controls.lbHeader->Caption(), "Tillwright Setup Wizard");
  EXPECT_EQ(Controls.lblTextProgress->Caption(), "Please wait");
  // The caption is still the raw pattern here: both "%s" are filled later with the product's name
  // and version, so creation must leave them in place.
  EXPECT_EQ(Controls.lUpdateMainLabel->Caption(), "%s %s is available for download");
  EXPECT_EQ(Controls.wlOpenReleaseNotes->Caption(), "Click here to see what's new");
  EXPECT_EQ(Controls.lblLicenseAgreement->Caption(), "Yes, I agree with the terms and condition of License Agreement");
  EXPECT_EQ(Controls.lblServiceLevelAgreement->Caption(),
            "Yes, I agree with the terms and condition of Service Level Agreement");
  EXPECT_EQ(Controls.btDownload->Caption(), "Proceed to Installation");
  EXPECT_EQ(Controls.btUpdateUpdateBottom->Caption(), "Install (Tillwright will be closed)");
  // The three buttons share one caption although they come from different calls: the update page's
  // button is made with the pages, the other two by CreateCancelButtons.
  for (IButton* cancel : {Controls.btCancelUpdateBottom, Controls.FCancelButton, Controls.FCancelMargButton})
    EXPECT_EQ(cancel->Caption(), "Cancel") << cancel->Name();

  const struct {
    const char* Name;
    const char* Skin;
  } skins[] = {{"pcTop", "MENUITEM"},
               {"pcBottom", "MENUITEM"},
               {"chkAgreeWithLicense", "CHECKBOX"},
               {"chkAgreeWithLevelAgreement", "CHECKBOX"},
               {"btDownload", "BUTTON"},
               {"prMain", "GAUGE"},
               {"prMainMarquee", "GAUGE"},
               {"btUpdateUpdateBottom", "BUTTON"},
               {"FCancelButton", "BUTTON"},
               {"FCancelMargButton", "BUTTON"}};
  for (const auto& s : skins) EXPECT_EQ(TRecordingForm::RecordOf(Control(s.Name)).SkinSection, s.Skin) << s.Name;

  const auto& promo = TRecordingForm::RecordOf(Controls.PromoImage);
  const auto& ad = TRecordingForm::RecordOf(Controls.imgOnlineAdds);
  EXPECT_EQ(promo.Align, TAlign::alTop);
  EXPECT_EQ(ad.Align, TAlign::alTop);
  // The promo image is centred at its own size, while the ad image is stretched to fill its area,
  // so the two must not be set up alike.
  EXPECT_TRUE(promo.Center && !promo.Stretch);
  EXPECT_TRUE(ad.Stretch);
  EXPECT_EQ(ad.Cursor, TCursorKind::crHandPoint);
  EXPECT_TRUE(TRecordingForm::RecordOf(Controls.iMainLogo).Transparent);
  EXPECT_FALSE(TRecordingForm::RecordOf(Controls.Image2).Transparent);
  EXPECT_TRUE(TRecordingForm::RecordOf(Controls.lUpdateMainLabel).WordWrap);
  for (ILabel* link : {Controls.lblLicenseAgreement, Controls.lblServiceLevelAgreement})
    EXPECT_EQ(TRecordingForm::RecordOf(link).Cursor, TCursorKind::crHandPoint) << link->Name();
  // Both boxes have to start unticked, because the download may begin only after the user has
  // accepted both agreements.
  EXPECT_FALSE(Controls.chkAgreeWithLicense->Checked());
  EXPECT_FALSE(Controls.chkAgreeWithLevelAgreement->Checked());
  const auto& gauge = TRecordingForm::RecordOf(Controls.prMain);
  EXPECT_EQ(gauge.Suffix, "%");
  EXPECT_TRUE(gauge.TextColorBlack);
  EXPECT_EQ(Controls.prMain->Progress(), 0);
  // Out of the tab order: the update page's buttons and the marquee page's cancel.
  for (IButton* button : {Controls.btUpdateUpdateBottom, Controls.btCancelUpdateBottom, Controls.FCancelMargButton}) {
    EXPECT_FALSE(TRecordingForm::RecordOf(button).TabStop) << button->Name();
    EXPECT_TRUE(TRecordingForm::RecordOf(button).DoubleBuffered) << button->Name();
  }
  // The gauge page's cancel button is the exception among the cancel buttons: it can be reached
  // with the Tab key.
  EXPECT_TRUE(TRecordingForm::RecordOf(Controls.FCancelButton).TabStop);
}

// The client height is the height of the top page plus that of the bottom page, and the bottom
// page control is moved to start where the top page ends. The test walks through page pairs and
// counts the recorded window sizes to tell a real resize from none.
TEST_F(FormLayout, WindowHeightFollowsThePages) {
  TWizardPages pages(Form, Controls);
  const TWizardControls& c = Controls;
  pages.ShowBottomPage(c.tsInput);
  pages.ShowTopPage(c.tsMain);
  // 145 for the main page plus 207 for the input page. The bottom control therefore starts at 145,
  // as the next check shows.
  EXPECT_EQ(Form.ClientHeight(), 352);
  EXPECT_EQ(c.pcBottom->Bounds(), (TBounds{0, 145, 534, 207}));

  pages.ShowTopPage(c.tsPromo);
  pages.ShowBottomPage(c.tsProgress);
  // The promo page is 185 high and the gauge page 104, which gives 289.
  EXPECT_EQ(Form.ClientHeight(), 289);
  pages.ShowBottomPage(c.tsProgressMarq);
  // The sum stays the same as on the gauge page, since both cancel buttons end at 58 + 28 = 86 and
  // so give both pages the height 104.
  EXPECT_EQ(Form.ClientHeight(), 185 + 104);

  // The bottom page control is hidden while it switches and shown again after.
  auto& switches = dynamic_cast<fixtures::TRecordingPageControl&>(*c.pcBottom).Switches;
  ASSERT_FALSE(switches.empty());
  // The flag of the pair is the control's visibility at the moment of the switch; false shows that
  // it was hidden before the page changed, not after.
  EXPECT_EQ(switches.back(), std::make_pair(static_cast<IPage*>(c.tsProgressMarq), false));
  EXPECT_TRUE(c.pcBottom->Visible());

  // Switching to the page already shown changes nothing, not even the height.
  c.FCancelMargButton->SetVisible(false);
  const std::size_t sizes = Form.ClientSizes.size();
  pages.ShowBottomPage(c.tsProgressMarq);
  EXPECT_EQ(Form.ClientSizes.size(), sizes);
  EXPECT_EQ(Form.ClientHeight(), 185 + 104);
  // Leaving the page and coming back makes it measure anew. Without the visible cancel button the
  // bar is the lowest control and the page is 69 high, so the window shrinks from 289 to 254.
  pages.ShowBottomPage(c.tsProgress);
  pages.ShowBottomPage(c.tsProgressMarq);
  EXPECT_EQ(Form.ClientHeight(), 185 + 69);

  // A top page switch sizes again even to the page that shows.
  pages.ShowTopPage(c.tsUpdate);
  pages.ShowBottomPage(c.tsUpdateBottom);
  // The update page is 138 high and its bottom page 46.
  EXPECT_EQ(Form.ClientHeight(), 184);
  EXPECT_EQ(c.pcBottom->Bounds().Top, 138);
  const std::size_t before = Form.ClientSizes.size();
  pages.ShowTopPage(c.tsUpdate);
  // Exactly one more size is recorded, in contrast to the bottom page, where a repeated call
  // records none.
  EXPECT_EQ(Form.ClientSizes.size(), before + 1);
  for (const auto& [width, height] : Form.ClientSizes) EXPECT_EQ(width, 534) << height;
}

TEST_F(FormLayout, AProductFormMayRefineTheHeights) {
  // The first function gives top page heights, the second bottom page heights, and they replace
  // the measured ones. The second answers 50 for the input page alone, so a result of 150 also
  // proves that the page shown is the one handed over.
  TWizardPages pages(
      Form, Controls, [](IPage*) { return 100; }, [&](IPage* page) { return page == Controls.tsInput ? 50 : 7; });
  pages.ShowTopPage(Controls.tsMain);
  pages.ShowBottomPage(Controls.tsInput);
  EXPECT_EQ(Form.ClientHeight(), 150);
  // A page the table does not know keeps the bottom page control as it is.
  TWizardPages designed(Form, Controls);
  // The 50 is the height the bottom control was left with by the refined pages above, which work
  // on the same form. An unknown top page has no such fallback and counts as 0.
  EXPECT_EQ(designed.GetBottomPageHeight(nullptr), 50);
  EXPECT_EQ(designed.GetTopPageHeight(nullptr), 0);
}

}  // namespace
