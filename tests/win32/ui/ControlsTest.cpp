// What only the Win32 backend's controls have; the cases both backends share
// are in tests/ui_contract/ControlsContract.cpp.
#include <windows.h>
// commctrl.h takes its types from windows.h.
#include <commctrl.h>

#include <set>

#include "WinTestSupport.h"
#include "ui/win32/WicPictureDecoder.h"
#include "ui/win32/WinControlName.h"

namespace {

using ControlsTest = FormTest;

// Windows tells a dialog's controls apart by id; Qt has no such number.
TEST_F(ControlsTest, EveryControlHasAnIdOfItsOwnThatItKeepsWhenMadeAnew) {
  IPage* page = Form->CreatePageControl(nullptr, "pcTop")->AddPage("tsMain");
  IControl* controls[] = {Form->CreateLabel(page, "lbHeader"), Form->CreateCheckBox(page, "chkAgree"),
                          Form->CreateButton(page, "btDownload"), Form->CreateGauge(nullptr, "prMain"),
                          Form->CreateMarquee(nullptr, "prMainMarquee")};
  EXPECT_EQ(FindControlWindow(Window(), "fmTest"), Window()) << "the form is found by its own name too";
  std::set<int> ids;
  for (IControl* control : controls)
    EXPECT_TRUE(ids.insert(GetDlgCtrlID(H(control))).second) << control->Name() << " takes a taken id";
  // A memo is made anew for its new styles.
  IMemo* memo = Form->CreateMemo(nullptr, "FMemo");
  const int id = GetDlgCtrlID(H(memo));
  EXPECT_TRUE(ids.insert(id).second);
  memo->SetReadOnly(true);
  memo->SetWordWrap(true);
  memo->SetVerticalScrollBarOnly();
  EXPECT_EQ(GetDlgCtrlID(H(memo)), id);
}

// The Win32 gauge draws its share and its text itself; Qt's bar is drawn by
// its style.
TEST_F(ControlsTest, GaugeFillsItsShareAndWritesInBlackWhenTold) {
  IGauge* gauge = Form->CreateGauge(nullptr, "prMain");
  gauge->SetBounds({0, 0, 200, 30});
  gauge->SetSuffix("%");
  gauge->SetMaxValue(1000);
  gauge->SetProgress(500);
  const TSnapshot half(H(gauge));
  EXPECT_EQ(half.At(20, 4), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(half.At(180, 4), GetSysColor(COLOR_WINDOW));
  gauge->SetProgress(0);
  EXPECT_EQ(TSnapshot(H(gauge)).At(20, 4), GetSysColor(COLOR_WINDOW));

  // Black wins over the text colour the skin gives the section.
  const COLORREF red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  gauge->SetSkinSection("GAUGE");
  Form->ApplySkin("QProgressBar[skinSection=\"GAUGE\"] { color: #ff0000; background-color: #ffffff; }");
  const TSnapshot skinned(H(gauge));
  EXPECT_GT(skinned.CountNear(red), 10);
  EXPECT_EQ(skinned.CountNear(black), 0);
  gauge->SetTextColorBlack();
  const TSnapshot told(H(gauge));
  EXPECT_EQ(told.CountNear(red), 0);
  EXPECT_GT(told.CountNear(black), 10) << "the percentage, in black";
}

// The Win32 image control draws the picture itself, which is read back here
// in pixels; Qt's label places it by properties its own suite checks.
TEST_F(ControlsTest, ImageDrawsDecodedPicturesWhereAndHowAsked) {
  TWicPictureDecoder decoder;
  const COLORREF red = RGB(255, 0, 0), pageColour = RGB(0x10, 0x20, 0x30);
  const TPictureRef picture = decoder.DecodePng(SolidPng(4, 2, red));
  IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
  pages->SetSkinSection("MENUITEM");
  Form->ApplySkin("QStackedWidget[skinSection=\"MENUITEM\"] { background-color: #102030; }");
  IPage* page = pages->AddPage("tsMain");
  IImage* image = Form->CreateImage(page, "iMainLogo");
  image->SetBounds({0, 0, 20, 10});
  image->SetPicture(picture);
  EXPECT_EQ(image->Picture(), picture);
  Form->SetColorBtnFace();
  const COLORREF formColour = GetSysColor(COLOR_BTNFACE);

  const struct {
    const char* Name;
    bool Center, Stretch;
    int X, Y;
    COLORREF Expected;
  } cases[] = {
      {"top left: its corner", false, false, 1, 1, red},  {"top left: not the middle", false, false, 10, 5, formColour},
      {"centred: the middle", true, false, 10, 5, red},   {"centred: not the corner", true, false, 1, 1, formColour},
      {"stretched: everywhere", false, true, 18, 8, red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    image->SetCenter(c.Center);
    image->SetStretch(c.Stretch);
    EXPECT_EQ(TSnapshot(H(image)).At(c.X, c.Y), c.Expected);
  }
  // Transparent, the page's colour shows around the picture.
  image->SetCenter(true);
  image->SetStretch(false);
  image->SetTransparent(true);
  EXPECT_EQ(TSnapshot(H(image)).At(1, 1), pageColour);
  EXPECT_EQ(TSnapshot(H(image)).At(10, 5), red);
}

// The hint is a common-controls balloon, and stays out of the activation.
TEST_F(ControlsTest, TheHintIsABalloonTooltipThatLeavesTheFormActive) {
  ICheckBox* box = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  ShowActive();
  Form->BalloonHint()->Show(box, "Please accept License agreement");
  HWND tip = dynamic_cast<TWinBalloonHint*>(Form->BalloonHint())->Window();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(ClassOf(tip), TOOLTIPS_CLASSW);
  EXPECT_TRUE(StyleOf(tip) & TTS_BALLOON);
  EXPECT_EQ(GetForegroundWindow(), Window());
}

}  // namespace
