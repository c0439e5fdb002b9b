// One skin for both editions: the style sheet's rules read as colours, and
// the controls drawn in them, while controls outside the skin keep the
// system's look.
#include <windows.h>
// commctrl.h takes its types from windows.h.
#include <commctrl.h>

#include "WinTestSupport.h"
#include "ui/win32/SkinSheet.h"

namespace {

// Each cast keeps the low eight bits of the shifted value, so no masking is needed: 0x0a0b0c >> 8
// is 0x0a0b, which is cut to 0x0b for green.
TSkinColour Hex(std::uint32_t ARgb) {
  return {static_cast<std::uint8_t>(ARgb >> 16), static_cast<std::uint8_t>(ARgb >> 8), static_cast<std::uint8_t>(ARgb)};
}

// Parses one sheet and asks it a table of queries. A query gives, in order, the section, the
// control's name, the part and the states held; an empty name or part stands for none. An empty
// expected list means that no colour may come back.
TEST(SkinSheet, ReadsTheColoursOfEachSectionWithTheCascade) {
  // The order of the rules matters here. The two plain :hover rules have the same selector, so the
  // later, #303132, must win. The BROKEN rule has no closing brace and therefore stands last,
  // where it has no rule after it to run into. The leading comment holds braces and a colour, to
  // catch a reader that looks for rules inside comments.
  const TSkinSheet sheet(R"(
    /* a comment { with: #ffffff; } braces */
    QPushButton[skinSection="BUTTON"] { color: #010203; background-color: #0a0b0c; border: 1px solid #111213; }
    QPushButton[skinSection="BUTTON"]:hover { background-color: #202122; }
    QPushButton[skinSection="BUTTON"]:hover { background-color: #303132; }
    QPushButton[skinSection="BUTTON"]:hover:pressed { background-color: #404142; }
    QPushButton#btOk[skinSection="BUTTON"] { background-color: #505152; }
    QPushButton[skinSection="BUTTON"]::chunk { background: qlineargradient(x1: 0, stop: 0 #606162, stop: 1 #707172); }
    QPushButton[skinSection="BUTTON"] QLabel { color: #808182; }
    QLabel { color: #909192; }
    QPushButton[skinSection="BUTTON"]:focus { border-color: #a0a1a2; color: #abc; }
    QPushButton[skinSection=BUTTON]:disabled { color: #b0b1b2; }
    QCheckBox[skinSection="CHECKBOX"], QRadioButton[skinSection="RADIO"] { color: #c0c1c2; }
    QFrame[skinSection="BROKEN"] { color: #d0d1d2
  )");
  // Several cases hold the base rule as a fallback and show when it applies. With "disabled" the
  // unquoted rule does not count, so the base #010203 is given. With "focus" the rule's #abc does
  // win over the base but is not read as a colour, so the result is empty and not #010203.
  const struct {
    const char* Name;
    TSkinQuery Query;
    std::initializer_list<std::string_view> Properties;
    std::vector<TSkinColour> Expected;
  } cases[] = {
      {"base rule", {"BUTTON", "btDownload", "", {}}, {"color"}, {Hex(0x010203)}},
      {"shorthand border", {"BUTTON", "", "", {}}, {"border-color", "border"}, {Hex(0x111213)}},
      {"a state wins over the base, the later rule over an equal one",
       {"BUTTON", "", "", {"hover"}},
       {"background-color"},
       {Hex(0x303132)}},
      {"two states win over one", {"BUTTON", "", "", {"hover", "pressed"}}, {"background-color"}, {Hex(0x404142)}},
      {"a rule for a state not held does not count",
       {"BUTTON", "", "", {"pressed"}},
       {"background-color"},
       {Hex(0x0a0b0c)}},
      {"the control's own name wins", {"BUTTON", "btOk", "", {"hover"}}, {"background-color"}, {Hex(0x505152)}},
      {"a part's gradient gives its stops",
       {"BUTTON", "", "chunk", {}},
       {"background-color", "background"},
       {Hex(0x606162), Hex(0x707172)}},
      {"the first of a property group that a rule sets",
       {"BUTTON", "", "", {"focus"}},
       {"border-color", "border"},
       {Hex(0xa0a1a2)}},
      {"three digits are no colour of the skin's", {"BUTTON", "", "", {"focus"}}, {"color"}, {}},
      {"an unquoted section is passed over", {"BUTTON", "", "", {"disabled"}}, {"color"}, {Hex(0x010203)}},
      {"each selector of a list", {"RADIO", "", "", {}}, {"color"}, {Hex(0xc0c1c2)}},
      {"an unclosed rule is passed over", {"BROKEN", "", "", {}}, {"color"}, {}},
      {"no rule", {"GAUGE", "", "", {}}, {"color"}, {}},
  };
  // The cases share one EXPECT line, so the trace is what tells which of them failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(sheet.Colours(c.Query, c.Properties), c.Expected);
  }
  // CHECKBOX occurs just once in the sheet, as the first selector of a list, so this also shows
  // that a list registers its sections.
  EXPECT_TRUE(sheet.HasSection("CHECKBOX"));
  EXPECT_FALSE(sheet.HasSection("HINT"));
  EXPECT_FALSE(TSkinSheet("").HasSection("BUTTON"));
}

TEST(SkinSheet, TheBuiltInSkinStylesEverySectionTheFormNames) {
  const std::string skin = ResourceBytes(L"MI_SKIN");
  // ResourceBytes gives an empty string when the resource is missing; stopping here reports that
  // once instead of once for each section below.
  ASSERT_FALSE(skin.empty());
  const TSkinSheet sheet(skin);
  for (const char* section : {"MENUITEM", "BUTTON", "CHECKBOX", "GAUGE", "HINT"}) {
    SCOPED_TRACE(section);
    EXPECT_TRUE(sheet.HasSection(section));
    // Any one of the three properties is enough, since a section may set a plain background, a
    // gradient or just its text.
    EXPECT_FALSE(sheet.Colours({section, "", "", {}}, {"background-color", "background", "color"}).empty());
  }
  // The control's name decides between two rules of one section. Were neither of them styled, both
  // results would be empty and equal, and the check would fail too.
  EXPECT_NE(sheet.Colour({"MENUITEM", "pcTop", "", {}}, {"background-color"}),
            sheet.Colour({"MENUITEM", "pcBottom", "", {}}, {"background-color"}))
      << "the header band differs from the work area";
  // A gradient gives one colour for each stop, so the filled part of the gauge must have exactly
  // two.
  EXPECT_EQ(sheet.Colours({"GAUGE", "", "chunk", {}}, {"background-color", "background"}).size(), 2u);
}

// Keeps its own parsed copy of the skin beside the one the form gets, so that expected colours are
// looked up in the skin and a change of its colours needs no change here.
class SkinnedFormTest : public FormTest {
 protected:
  // Both copies come from the same resource. Call this before Colour(), which reads Skin and finds
  // no colours in a default-made sheet.
  void ApplySkin() {
    Skin = TSkinSheet(ResourceBytes(L"MI_SKIN"));
    Form->ApplySkin(ResourceBytes(L"MI_SKIN"));
  }
  // A missing colour fails the test but lets it run on with 0, which is black. ASSERT_TRUE cannot
  // be used here, because it returns without a value.
  COLORREF Colour(const TSkinQuery& AQuery, std::initializer_list<std::string_view> AProperties) {
    const auto colour = Skin.Colour(AQuery, AProperties);
    EXPECT_TRUE(colour.has_value());
    return colour ? ToColorRef(*colour) : 0;
  }

  TSkinSheet Skin;
};

TEST_F(SkinnedFormTest, ControlsWithAStyledSectionAreDrawnInTheSkinOthersByTheSystem) {
  IPageControl* top = Form->CreatePageControl(nullptr, "pcTop");
  top->SetBounds({0, 0, 534, 145});
  top->SetSkinSection("MENUITEM");
  IPage* header = top->AddPage("tsMain");
  IPageControl* bottom = Form->CreatePageControl(nullptr, "pcBottom");
  bottom->SetBounds({0, 145, 534, 207});
  bottom->SetSkinSection("MENUITEM");
  IPage* input = bottom->AddPage("tsInput");
  // Made before the skin, as the cancel buttons are.
  IButton* skinned = Form->CreateButton(input, "btDownload");
  skinned->SetBounds({157, 161, 226, 28});
  skinned->SetSkinSection("BUTTON");
  skinned->SetCaption("Proceed to Installation");
  IButton* plain = Form->CreateButton(input, "btPlain");
  plain->SetSkinSection("NOSUCHSECTION");
  ICheckBox* box = Form->CreateCheckBox(input, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  box->SetSkinSection("CHECKBOX");
  // Set before the skin goes on, because owner-draw and auto check box are values of the same
  // style field: taking the skin replaces the type, and the checked state has to survive that.
  box->SetChecked(true);
  // The button types are numbers in the low bits and BS_PUSHBUTTON is 0, so the field is masked
  // and compared, not tested as a flag.
  EXPECT_EQ(StyleOf(H(skinned)) & BS_TYPEMASK, BS_PUSHBUTTON) << "no skin yet";

  ApplySkin();
  EXPECT_EQ(StyleOf(H(skinned)) & BS_TYPEMASK, BS_OWNERDRAW);
  // Changing the type must leave the other style bits alone, or the button would drop out of the
  // tab order.
  EXPECT_TRUE(StyleOf(H(skinned)) & WS_TABSTOP);
  EXPECT_EQ(StyleOf(H(plain)) & BS_TYPEMASK, BS_PUSHBUTTON) << "a section the skin does not style";
  EXPECT_EQ(StyleOf(H(box)) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_TRUE(box->Checked()) << "a check box keeps its state across the change";

  // The form is not shown anywhere in this test: a snapshot has the window draw into a bitmap in
  // memory.
  const TSnapshot face(H(skinned));
  EXPECT_EQ(face.At(4, 14), Colour({"BUTTON", "", "", {}}, {"background-color"}));
  EXPECT_GT(face.CountNear(Colour({"BUTTON", "", "", {}}, {"color"})), 20) << "the caption in the skin's text colour";
  // Off the tick, inside the indicator.
  EXPECT_EQ(TSnapshot(H(box)).At(13, 10), Colour({"CHECKBOX", "", "indicator", {"checked"}}, {"background-color"}));
  const TSnapshot headerPage(H(header));
  EXPECT_EQ(headerPage.At(10, 10), Colour({"MENUITEM", "pcTop", "", {}}, {"background-color"}));
  // The line is the page's last row of pixels, hence Height() - 1.
  EXPECT_EQ(headerPage.At(10, headerPage.Height() - 1), Colour({"MENUITEM", "pcTop", "", {}}, {"border-bottom"}))
      << "the header band's line";
  EXPECT_EQ(TSnapshot(H(input)).At(10, 10), Colour({"MENUITEM", "pcBottom", "", {}}, {"background-color"}));

  // A form made later, the agreement viewer's, takes the same skin.
  std::unique_ptr<IForm> viewer = Ui.CreateForm("fmAgreement");
  // The skin was applied through Form alone, yet this button must be owner-drawn as soon as it has
  // its section.
  IButton* ok = viewer->CreateButton(nullptr, "btOk");
  ok->SetSkinSection("BUTTON");
  EXPECT_EQ(StyleOf(H(ok)) & BS_TYPEMASK, BS_OWNERDRAW);

  // The skin taken off, every control has the system's look again.
  Form->ApplySkin("");
  EXPECT_EQ(StyleOf(H(skinned)) & BS_TYPEMASK, BS_PUSHBUTTON);
  // Not a push button: each control must return to the type it had before the skin.
  EXPECT_EQ(StyleOf(H(box)) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(TSnapshot(H(header)).At(10, 10), GetSysColor(COLOR_WINDOW));
}

TEST_F(SkinnedFormTest, TheGaugeAndTheHintTakeTheSkinsColours) {
  IGauge* gauge = Form->CreateGauge(nullptr, "prMain");
  gauge->SetBounds({7, 21, 510, 30});
  gauge->SetSkinSection("GAUGE");
  gauge->SetSuffix("%");
  gauge->SetMaxValue(100);
  gauge->SetProgress(50);
  ApplySkin();
  const TSnapshot bar(H(gauge));
  const COLORREF empty = Colour({"GAUGE", "", "", {}}, {"background-color"});
  // At 50 of 100 the fill of the 510-wide bar ends near x = 255. So 400 lies in the empty part and
  // 60 in the filled one, both well away from the text in the middle.
  EXPECT_EQ(bar.At(400, 15), empty);
  EXPECT_NE(bar.At(60, 15), empty) << "the filled half";
  EXPECT_GT(bar.CountNear(RGB(0, 0, 0)), 10) << "the skin's black text";

  // The snapshot above needs no visible window, but the balloon is shown on a form that is on
  // screen and active.
  ShowActive();
  Form->BalloonHint()->Show(gauge, "Please accept License agreement");
  HWND tip = dynamic_cast<TWinBalloonHint*>(Form->BalloonHint())->Window();
  // The tooltip control returns its colour as a message result, which is cast back to COLORREF for
  // the comparison.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0)),
            Colour({"HINT", "", "", {}}, {"background-color"}));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPTEXTCOLOR, 0, 0)),
            Colour({"HINT", "", "", {}}, {"color"}));
}

}  // namespace
