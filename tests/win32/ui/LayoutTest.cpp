// Aligned controls follow their parent's size; forms keep their corner,
// border and first position as asked.
#include "WinTestSupport.h"
#include "ui/win32/WinDpi.h"
#include "ui/win32/WinFont.h"

namespace {

using LayoutTest = FormTest;

RECT WindowRect(HWND AWindow) {
  RECT rect;
  GetWindowRect(AWindow, &rect);
  return rect;
}

// Doubled centres keep the comparison in whole pixels.
void ExpectCentred(const RECT& AInner, const RECT& AOuter, int ATolerance) {
  EXPECT_LE(std::abs((AInner.left + AInner.right) - (AOuter.left + AOuter.right)), ATolerance);
  EXPECT_LE(std::abs((AInner.top + AInner.bottom) - (AOuter.top + AOuter.bottom)), ATolerance);
}

TEST_F(LayoutTest, AlignedControlsShareTheirParentAndFollowItsSize) {
  // The agreement viewer's layout: text above a bottom panel, OK at its right.
  Form->SetResizable(true);
  Form->SetClientSize(800, 700);
  IPanel* panel = Form->CreatePanel(nullptr, "pnlBottom");
  panel->SetBounds({0, 0, 100, 41});
  panel->SetAlign(TAlign::alBottom, {0, 0, 0, 0});
  IMemo* memo = Form->CreateMemo(nullptr, "FMemo");
  memo->SetAlign(TAlign::alClient, {0, 0, 0, 0});
  IButton* ok = Form->CreateButton(panel, "btOk");
  ok->SetBounds({0, 0, 75, 25});
  ok->SetAlign(TAlign::alRight, {3, 5, 5, 5});
  // A hidden control takes no room.
  ILabel* hidden = Form->CreateLabel(nullptr, "lbHidden");
  hidden->SetVisible(false);
  hidden->SetAlign(TAlign::alTop);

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
  EXPECT_EQ(hidden->Bounds(), (TBounds{3, 3, 594, 20}));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 26, 600, 333}));

  // Moved away from its side, an aligned control goes back there.
  panel->SetBounds({10, 10, 100, 41});
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 359, 600, 41}));

  // Released, a control keeps its bounds and no longer follows.
  memo->SetAlign(TAlign::alNone);
  Form->SetClientSize(700, 500);
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 26, 600, 333}));
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 459, 700, 41}));
}

TEST_F(LayoutTest, TopAlignedImageKeepsItsMarginsOnAPage) {
  Form->SetClientSize(534, 511);
  IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
  pages->SetBounds({0, 0, 534, 185});
  IPage* page = pages->AddPage("tsPromo");
  IImage* promo = Form->CreateImage(page, "PromoImage");
  promo->SetBounds({0, 0, 100, 175});
  promo->SetAlign(TAlign::alTop, {1, 0, 15, 0});
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 518, 175}));
  pages->SetBounds({0, 0, 600, 185});
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 584, 175})) << "the page follows its control, the picture the page";
}

TEST_F(LayoutTest, ClientSizeKeepsTheTopLeftCornerAndAFixedBorder) {
  Form->SetResizable(false);
  Form->SetBorderIcons(true, true, false);
  Form->SetClientSize(534, 511);
  Form->Show();
  SetWindowPos(Window(), nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT before = WindowRect(Window());
  Form->SetClientSize(534, 289);
  EXPECT_EQ(Form->ClientWidth(), 534);
  EXPECT_EQ(Form->ClientHeight(), 289);
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, 534);
  EXPECT_EQ(client.bottom, 289);
  const RECT after = WindowRect(Window());
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_FALSE(StyleOf(Window()) & WS_THICKFRAME) << "a fixed border";

  Form->SetResizable(true);
  EXPECT_TRUE(StyleOf(Window()) & WS_THICKFRAME);
  EXPECT_EQ(Form->ClientWidth(), 534) << "another border keeps the client area";
  EXPECT_EQ(Form->ClientHeight(), 289);
}

TEST_F(LayoutTest, BorderIconsBecomeWindowButtons) {
  Form->SetClientSize(300, 200);
  const struct {
    bool SystemMenu, Minimize, Maximize;
  } cases[] = {{true, true, false}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SystemMenu << c.Minimize << c.Maximize);
    Form->SetBorderIcons(c.SystemMenu, c.Minimize, c.Maximize);
    const LONG_PTR style = StyleOf(Window());
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_EQ((style & WS_SYSMENU) != 0, c.SystemMenu);
    EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.Minimize);
    EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.Maximize);
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->ClientHeight(), 200);
  }
  // Changing them on screen leaves the window on screen.
  Form->Show();
  Form->SetBorderIcons(true, true, false);
  EXPECT_TRUE(IsWindowVisible(Window()));
}

TEST_F(LayoutTest, FirstShowCentresOnTheScreenOrOnTheMainForm) {
  Form->SetResizable(false);
  Form->SetClientSize(534, 352);
  Form->SetPosition(TFormPosition::poScreenCenter);
  Form->Show();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(Window(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT main = WindowRect(Window());
  ExpectCentred(main, monitor.rcWork, 1);
  Ui.SetMainForm(Form.get());

  std::unique_ptr<IForm> viewer = Ui.CreateForm("fmViewer");
  viewer->SetClientSize(300, 200);
  viewer->SetPosition(TFormPosition::poMainFormCenter);
  viewer->Show();
  HWND window = H(viewer.get());
  ExpectCentred(WindowRect(window), main, 1);
  EXPECT_EQ(GetWindow(window, GW_OWNER), Window()) << "kept above the main form";

  // Moved away, the main form does not call it back at the next show.
  SetWindowPos(window, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  viewer->Hide();
  viewer->Show();
  EXPECT_EQ(WindowRect(window).left, 5);
  EXPECT_EQ(WindowRect(window).top, 5);

  // Larger than the main form, a viewer keeps its caption on the screen.
  Form->SetClientSize(534, 50);
  SetWindowPos(Window(), nullptr, monitor.rcWork.left + 10, monitor.rcWork.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  std::unique_ptr<IForm> large = Ui.CreateForm("fmLarge");
  large->SetClientSize(800, 700);
  large->SetPosition(TFormPosition::poMainFormCenter);
  large->Show();
  EXPECT_GE(WindowRect(H(large.get())).top, monitor.rcWork.top);
}

// The agreement viewer's size: the window's own, read back from the system,
// centred on the main form and inside the work area wherever the main form is.
TEST_F(LayoutTest, OuterSizeIsTheWindowsAndStaysInsideTheWorkArea) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(Window(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT area = monitor.rcWork;
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  Form->SetClientSize(534, 184);
  Form->Show();
  Ui.SetMainForm(Form.get());
  const struct {
    const char* What;
    int MainLeft, MainTop;  // from the work area's top-left; negative: from its bottom-right
    int Width, Height;
    int ShownWidth, ShownHeight;
  } cases[] = {
      {"centred", 100, 300, 500, 400, 500, 400},
      {"main form in the bottom-right corner", -10, -10, 500, 400, 500, 400},
      {"main form in the top-left corner", 0, 0, 500, 400, 500, 400},
      {"taller than the work area", 100, 300, 500, areaHeight + 300, 500, areaHeight},
      {"wider than the work area", 100, 300, areaWidth + 300, 400, areaWidth, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const RECT before = WindowRect(Window());
    const int mainWidth = before.right - before.left, mainHeight = before.bottom - before.top;
    const int left = c.MainLeft >= 0 ? area.left + c.MainLeft : area.right - mainWidth - c.MainLeft;
    const int top = c.MainTop >= 0 ? area.top + c.MainTop : area.bottom - mainHeight - c.MainTop;
    SetWindowPos(Window(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    std::unique_ptr<IForm> viewer = Ui.CreateForm("fmAgreement");
    viewer->SetBorderIcons(true, false, true);
    viewer->SetPosition(TFormPosition::poMainFormCenter);
    viewer->SetOuterSize(c.Width, c.Height);
    viewer->Show();
    const RECT shown = WindowRect(H(viewer.get()));
    EXPECT_EQ(shown.right - shown.left, c.ShownWidth);
    EXPECT_EQ(shown.bottom - shown.top, c.ShownHeight);
    EXPECT_GE(shown.left, area.left);
    EXPECT_GE(shown.top, area.top);
    EXPECT_LE(shown.right, area.right);
    EXPECT_LE(shown.bottom, area.bottom);
    if (c.MainLeft == 100) {
      // Where it fits, its centre is the main form's.
      const RECT main = WindowRect(Window());
      if (c.ShownWidth == c.Width) EXPECT_LE(std::abs((shown.left + shown.right) - (main.left + main.right)), 1);
      if (c.ShownHeight == c.Height) EXPECT_LE(std::abs((shown.top + shown.bottom) - (main.top + main.bottom)), 1);
    }
  }
}

TEST_F(LayoutTest, AMainFormThatGoesIsForgotten) {
  std::unique_ptr<IForm> main = Ui.CreateForm("fmMain");
  Ui.SetMainForm(main.get());
  main.reset();
  EXPECT_EQ(Ui.MainForm(), nullptr);
}

TEST_F(LayoutTest, TheFormsColourIsTheWindowsUntilButtonFace) {
  Form->SetClientSize(50, 40);
  EXPECT_EQ(TSnapshot(Window()).At(25, 20), GetSysColor(COLOR_WINDOW));
  IPanel* panel = Form->CreatePanel(nullptr, "pnlBottom");
  panel->SetBounds({0, 0, 20, 20});
  Form->SetColorBtnFace();
  EXPECT_EQ(TSnapshot(Window()).At(25, 20), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(TSnapshot(H(panel)).At(10, 10), GetSysColor(COLOR_BTNFACE)) << "a panel has its parent's colour";
}

// Wine answers 96 dots per inch, so larger screens are shown through the
// conversions the controls use for every position, size and font.
TEST(Dpi, DesignPixelsScaleToTheScreenAndComeBackUnchanged) {
  const struct {
    int Dpi;
    RECT Device;
    int CharacterHeight;
  } cases[] = {
      {96, {7, 2, 517, 19}, -11},
      {120, {9, 3, 647, 24}, -14},   // 8.75, 2.5, 637.5 and 21.25 rounded
      {144, {11, 3, 776, 29}, -17},  // 10.5, 3, 765 and 25.5 rounded
      {192, {14, 4, 1034, 38}, -22},
  };
  const TBounds design{7, 2, 510, 17};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    const RECT device = ToDevice(design, c.Dpi);
    EXPECT_EQ(device.left, c.Device.left);
    EXPECT_EQ(device.top, c.Device.top);
    EXPECT_EQ(device.right, c.Device.right);
    EXPECT_EQ(device.bottom, c.Device.bottom);
    EXPECT_EQ(ToDesign(device, c.Dpi), design);
    LOGFONTW font{};
    GetObjectW(CreateDesignFont({"Tahoma", -11, false, false}, c.Dpi).get(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, c.CharacterHeight);
  }
  // Every design value survives the way there and back at a scale of at least one.
  for (const int dpi : {96, 120, 144, 168, 192, 240})
    for (int value = 0; value <= 1000; ++value) ASSERT_EQ(ToDesign(ToDevice(value, dpi), dpi), value) << dpi;
}

}  // namespace
