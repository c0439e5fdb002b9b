// Aligned controls follow their parent's size; forms keep their corner,
// border and first position as asked.
#include <QApplication>
#include <QScreen>
#include <QWindow>

#include "QtTestSupport.h"

namespace {

using LayoutTest = FormTest;

// Follows one layout through resizing, showing and releasing. The bottom panel takes 41 of 700, so
// its top is 659 and the memo gets the 659 above it. The margins run left, top, right, bottom: the
// button's left is 800 - 5 - 75 = 720 and its height 41 - 5 - 5 = 31.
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
  // Only the left moves with the width: 600 - 5 - 75 = 520. The panel's height is still 41, so the
  // button's stays 31.
  EXPECT_EQ(ok->Bounds(), (TBounds{520, 5, 75, 31}));

  // Shown, a top control takes its place above the client one.
  hidden->SetBounds({0, 0, 10, 20});
  hidden->SetVisible(true);
  // Aligned without margins of its own, the label gets 3 on each side: width 600 - 3 - 3 = 594. It
  // takes 3 + 20 + 3 = 26 from the memo, which keeps 359 - 26 = 333.
  EXPECT_EQ(hidden->Bounds(), (TBounds{3, 3, 594, 20}));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 26, 600, 333}));

  // Released, a control keeps its bounds and no longer follows.
  memo->SetAlign(TAlign::alNone);
  Form->SetClientSize(700, 500);
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 26, 600, 333}));
  EXPECT_EQ(panel->Bounds(), (TBounds{0, 459, 700, 41}));
}

// The width is what the margins leave, 534 - 1 - 15 = 518; a top alignment keeps the height of 175
// set before it.
TEST_F(LayoutTest, TopAlignedImageKeepsItsMarginsOnAPage) {
  Form->SetClientSize(534, 511);
  IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
  pages->SetBounds({0, 0, 534, 185});
  IPage* page = pages->AddPage("tsPromo");
  IImage* promo = Form->CreateImage(page, "PromoImage");
  promo->SetBounds({0, 0, 100, 175});
  promo->SetAlign(TAlign::alTop, {1, 0, 15, 0});
  Form->Show();
  // The page gets its width only after the form is shown and Qt has sized the page control's
  // contents, so the image cannot be checked earlier.
  ASSERT_TRUE(WaitUntil([&] { return W(page)->width() == 534; }));
  EXPECT_EQ(promo->Bounds(), (TBounds{1, 0, 518, 175}));
}

TEST_F(LayoutTest, ClientSizeKeepsTheTopLeftCornerAndAFixedBorder) {
  Form->SetResizable(false);
  Form->SetClientSize(534, 511);
  Form->Show();
  Window()->move(100, 80);
  // A window manager may carry out the move later; a corner read too early would be the old one.
  ASSERT_TRUE(WaitUntil([&] { return Window()->pos() == QPoint(100, 80); }));
  // geometry leaves out the frame, so this is the corner of the client area.
  const QPoint corner = Window()->geometry().topLeft();
  Form->SetClientSize(534, 289);
  EXPECT_EQ(Form->ClientWidth(), 534);
  EXPECT_EQ(Form->ClientHeight(), 289);
  EXPECT_EQ(Window()->geometry().topLeft(), corner);
  // Equal minimum and maximum sizes are what fixes the border, so both have to move with each new
  // client size.
  EXPECT_EQ(Window()->minimumSize(), QSize(534, 289));
  EXPECT_EQ(Window()->maximumSize(), QSize(534, 289));

  Form->SetResizable(true);
  // 0 and QWIDGETSIZE_MAX are Qt's own defaults, meaning no limit.
  EXPECT_EQ(Window()->minimumSize(), QSize(0, 0));
  EXPECT_EQ(Window()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The system menu brings the close button with it, so one argument answers for two flags. The
// title bar stays even when all three are false.
TEST_F(LayoutTest, BorderIconsBecomeWindowButtons) {
  const struct {
    bool SystemMenu, Minimize, Maximize;
  } cases[] = {{true, true, false}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SystemMenu << c.Minimize << c.Maximize);
    Form->SetBorderIcons(c.SystemMenu, c.Minimize, c.Maximize);
    const Qt::WindowFlags flags = Window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.SystemMenu);
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.SystemMenu);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.Minimize);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.Maximize);
  }
  // Changing them on screen leaves the window on screen.
  Form->Show();
  // Qt hides a window when setWindowFlags changes it, so a visible form needs showing again after
  // such a change.
  Form->SetBorderIcons(true, true, false);
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(LayoutTest, FirstShowCentresOnTheScreenOrOnTheMainForm) {
  Form->SetClientSize(534, 352);
  Form->SetPosition(TFormPosition::poScreenCenter);
  Form->Show();
  const QRect area = Window()->screen()->availableGeometry();
  // Doubled centres keep the comparison in whole pixels.
  const QRect main = Window()->frameGeometry();
  // In doubled units 1 is half a pixel, the rounding left when the sizes differ by an odd number:
  // 534 in 801 starts at 133, and 2 * 133 + 534 = 800 against 801.
  EXPECT_LE(std::abs((2 * main.x() + main.width()) - (2 * area.x() + area.width())), 1);
  EXPECT_LE(std::abs((2 * main.y() + main.height()) - (2 * area.y() + area.height())), 1);
  Ui.SetMainForm(Form.get());

  std::unique_ptr<IForm> viewer = Ui.CreateForm("fmViewer");
  viewer->SetClientSize(300, 200);
  viewer->SetPosition(TFormPosition::poMainFormCenter);
  viewer->Show();
  QWidget* window = QtWidgetOf(viewer.get());
  const QRect shown = window->frameGeometry();
  // Here 2 allows a whole pixel, as both windows have positions rounded to pixels.
  EXPECT_LE(std::abs((2 * shown.x() + shown.width()) - (2 * main.x() + main.width())), 2);
  EXPECT_LE(std::abs((2 * shown.y() + shown.height()) - (2 * main.y() + main.height())), 2);
  EXPECT_EQ(window->windowHandle()->transientParent(), Window()->windowHandle()) << "kept above the main form";

  // Moved away, the main form does not call it back at the next show.
  window->move(5, 5);
  // The centring belongs to the first show only; a later one keeps the place the user gave the
  // window.
  viewer->Hide();
  viewer->Show();
  EXPECT_EQ(window->pos(), QPoint(5, 5));
}

// The agreement viewer's size: the window's own, frame included, centred on
// the main form and inside the work area wherever the main form is.
TEST_F(LayoutTest, OuterSizeIsTheWindowsAndStaysInsideTheWorkArea) {
  // The screen's size is the platform's, so positions and the too tall case are worked out from
  // this area.
  const QRect area = Window()->screen()->availableGeometry();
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
      {"taller than the work area", 100, 300, 500, area.height() + 300, 500, area.height()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const QSize mainSize = Window()->frameGeometry().size();
    // QRect::right is left + width - 1, hence the + 1. Subtracting -10 puts the main form 10
    // pixels past the edge. With a frameless height of 184 its centre is then 82 above the bottom,
    // and a viewer 400 high centred there would hang out by 118.
    Window()->move(c.MainLeft >= 0 ? area.left() + c.MainLeft : area.right() + 1 - mainSize.width() - c.MainLeft,
                   c.MainTop >= 0 ? area.top() + c.MainTop : area.bottom() + 1 - mainSize.height() - c.MainTop);
    // A fresh viewer for each case, because only a first show places it.
    std::unique_ptr<IForm> viewer = Ui.CreateForm("fmAgreement");
    viewer->SetBorderIcons(true, false, true);
    viewer->SetPosition(TFormPosition::poMainFormCenter);
    viewer->SetOuterSize(c.Width, c.Height);
    viewer->Show();
    const QRect shown = QtWidgetOf(viewer.get())->frameGeometry();
    EXPECT_EQ(shown.size(), QSize(c.ShownWidth, c.ShownHeight));
    EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y();
    // Centring can be expected only where the work area did not interfere. MainLeft 100 picks the
    // first and last cases, and the height comparison drops the last, whose height is cut to the
    // area's.
    if (c.MainLeft == 100 && c.ShownHeight == c.Height) {
      const QRect main = Window()->frameGeometry();
      EXPECT_LE(std::abs((2 * shown.x() + shown.width()) - (2 * main.x() + main.width())), 2);
      EXPECT_LE(std::abs((2 * shown.y() + shown.height()) - (2 * main.y() + main.height())), 2);
    }
  }
}

TEST_F(LayoutTest, AMainFormThatGoesIsForgotten) {
  std::unique_ptr<IForm> main = Ui.CreateForm("fmMain");
  Ui.SetMainForm(main.get());
  // The Ui holds a plain pointer to the main form, so the form's end has to clear it.
  main.reset();
  EXPECT_EQ(Ui.MainForm(), nullptr);
}

TEST_F(LayoutTest, ButtonFaceColourFillsTheForm) {
  Form->SetColorBtnFace();
  EXPECT_TRUE(Window()->autoFillBackground());
  // The form's own Window colour is compared with the application's Button colour, since a window
  // fills itself with the Window role.
  EXPECT_EQ(Window()->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

}  // namespace
