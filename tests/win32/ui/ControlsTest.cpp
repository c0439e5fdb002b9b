// Each kind of control as a named native window: bounds, visibility, pages,
// fonts, and what labels, gauges, memos, images and the hint show.
#include <windows.h>
// commctrl.h takes its types from windows.h.
#include <commctrl.h>

#include <set>

#include "WinTestSupport.h"
#include "ui/win32/WicPictureDecoder.h"
#include "ui/win32/WinControlName.h"
#include "ui/win32/WinGauge.h"

namespace {

using ControlsTest = FormTest;

TEST_F(ControlsTest, EveryKindIsANamedWindowOfItsKindOnItsParent) {
  IPageControl* pages = Form->CreatePageControl(nullptr, "pcTop");
  IPage* page = pages->AddPage("tsMain");
  IPanel* panel = Form->CreatePanel(page, "pnlBottom");
  const struct {
    IControl* Control;
    const char* Name;
    const wchar_t* Class;
    HWND Parent;
  } cases[] = {
      {pages, "pcTop", L"TillwrightPanel", Window()},
      {page, "tsMain", L"TillwrightPanel", H(pages)},
      {panel, "pnlBottom", L"TillwrightPanel", H(page)},
      {Form->CreateLabel(page, "lbHeader"), "lbHeader", L"Static", H(page)},
      {Form->CreateWebLink(page, "wlOpenReleaseNotes"), "wlOpenReleaseNotes", L"Static", H(page)},
      {Form->CreateImage(page, "iMainLogo"), "iMainLogo", L"Static", H(page)},
      {Form->CreateCheckBox(panel, "chkAgreeWithLicense"), "chkAgreeWithLicense", L"Button", H(panel)},
      {Form->CreateButton(panel, "btDownload"), "btDownload", L"Button", H(panel)},
      {Form->CreateGauge(nullptr, "prMain"), "prMain", L"Static", Window()},
      {Form->CreateMarquee(nullptr, "prMainMarquee"), "prMainMarquee", PROGRESS_CLASSW, Window()},
      {Form->CreateMemo(nullptr, "FMemo"), "FMemo", L"Edit", Window()},
  };
  EXPECT_EQ(Form->Name(), "fmTest");
  EXPECT_EQ(FindControlWindow(Window(), "fmTest"), Window());
  EXPECT_EQ(GetParent(Window()), nullptr);
  std::set<int> ids;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    HWND window = H(c.Control);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(c.Control->Name(), c.Name);
    EXPECT_EQ(_wcsicmp(ClassOf(window).c_str(), c.Class), 0) << "class " << ClassOf(window).size();
    EXPECT_EQ(GetParent(window), c.Parent);
    // Tests and tools find controls by their design names, and tell them apart by id.
    EXPECT_EQ(ControlNameOf(window), c.Name);
    EXPECT_EQ(FindControlWindow(Window(), c.Name), window);
    EXPECT_TRUE(ids.insert(GetDlgCtrlID(window)).second) << "id " << GetDlgCtrlID(window) << " taken twice";
  }
  EXPECT_EQ(FindControlWindow(Window(), "btNone"), nullptr);
  EXPECT_TRUE(StyleOf(FindControlWindow(Window(), "prMainMarquee")) & PBS_MARQUEE) << "moves without a value";
}

TEST_F(ControlsTest, BoundsAreTheWindowsPlaceInItsParent) {
  IPage* page = Form->CreatePageControl(nullptr, "pcBottom")->AddPage("tsInput");
  ICheckBox* box = Form->CreateCheckBox(page, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  RECT rect;
  GetWindowRect(H(box), &rect);
  MapWindowPoints(HWND_DESKTOP, H(page), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 94);
  EXPECT_EQ(rect.right, 70);
  EXPECT_EQ(rect.bottom, 114);
  EXPECT_EQ(box->Bounds(), (TBounds{50, 94, 20, 20}));
  // Moved by other means, the control reports where it stands.
  SetWindowPos(H(box), nullptr, 10, 11, 30, 31, SWP_NOZORDER);
  EXPECT_EQ(box->Bounds(), (TBounds{10, 11, 30, 31}));
}

TEST_F(ControlsTest, VisibleIsTheControlsOwnFlag) {
  IButton* onHidden = Form->CreateButton(nullptr, "btHidden");
  EXPECT_TRUE(onHidden->Visible()) << "visible until hidden, though the form is not on screen";
  EXPECT_FALSE(IsWindowVisible(H(onHidden)));
  onHidden->SetVisible(false);
  EXPECT_FALSE(onHidden->Visible());

  Form->Show();
  ASSERT_TRUE(Form->Visible());
  IButton* onShown = Form->CreateButton(nullptr, "btLate");
  EXPECT_TRUE(IsWindowVisible(H(onShown))) << "a control made on a window on screen shows at once";
  EXPECT_FALSE(IsWindowVisible(H(onHidden)));
  Form->Hide();
  EXPECT_FALSE(Form->Visible());
  EXPECT_TRUE(onShown->Visible());
}

TEST_F(ControlsTest, PagesFillTheirControlAndSwitchOnlyToItsOwnPages) {
  IPageControl* top = Form->CreatePageControl(nullptr, "pcTop");
  IPageControl* bottom = Form->CreatePageControl(nullptr, "pcBottom");
  top->SetBounds({0, 0, 534, 145});
  IPage* main = top->AddPage("tsMain");
  IPage* promo = top->AddPage("tsPromo");
  IPage* input = bottom->AddPage("tsInput");
  EXPECT_EQ(top->ActivePage(), main) << "the first page added";
  EXPECT_EQ(promo->Bounds(), (TBounds{0, 0, 534, 145}));
  top->SetActivePage(promo);
  EXPECT_EQ(top->ActivePage(), promo);
  EXPECT_TRUE(promo->Visible());
  EXPECT_FALSE(main->Visible()) << "one page at a time";
  top->SetActivePage(input);
  EXPECT_EQ(top->ActivePage(), promo) << "a page of another page control";
  top->SetBounds({0, 0, 534, 185});
  EXPECT_EQ(main->Bounds(), (TBounds{0, 0, 534, 185})) << "pages follow their control's size";
  top->SetActivePage(main);
  EXPECT_EQ(top->ActivePage(), main);
  EXPECT_EQ(bottom->ActivePage(), input);
}

// The font a window draws with, as GDI realises it.
struct TRealFont {
  LOGFONTW Logical{};
  TEXTMETRICW Metrics{};
  std::wstring Face;
};

TRealFont RealFontOf(HWND AWindow) {
  TRealFont font;
  HFONT handle = reinterpret_cast<HFONT>(SendMessageW(AWindow, WM_GETFONT, 0, 0));
  GetObjectW(handle, sizeof(font.Logical), &font.Logical);
  HDC dc = GetDC(AWindow);
  HGDIOBJ previous = SelectObject(dc, handle);
  GetTextMetricsW(dc, &font.Metrics);
  wchar_t face[LF_FACESIZE];
  font.Face.assign(face, static_cast<std::size_t>(std::max(0, GetTextFaceW(dc, LF_FACESIZE, face) - 1)));
  SelectObject(dc, previous);
  ReleaseDC(AWindow, dc);
  return font;
}

TEST_F(ControlsTest, DesignFontsAreTahomaAtTheirHeightAsTheControlsDrawThem) {
  IPage* page = Form->CreatePageControl(nullptr, "pcTop")->AddPage("tsUpdate");
  ILabel* header = Form->CreateLabel(page, "lbHeader");
  header->SetFont({"Tahoma", 23, true, false});
  ILabel* text = Form->CreateLabel(page, "lblTextProgress");
  text->SetFont({"Tahoma", 14, false, false});
  IWebLink* link = Form->CreateWebLink(page, "wlOpenReleaseNotes");
  link->SetFont({"Tahoma", -13, false, false});
  IButton* button = Form->CreateButton(page, "btDownload");
  const struct {
    IControl* Control;
    int LogicalHeight;
    bool Bold;
    bool Underline;
  } cases[] = {{header, 23, true, false},
               {text, 14, false, false},
               {link, -13, false, true},  // a link is underlined whatever it is given
               {button, -11, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control->Name());
    const TRealFont font = RealFontOf(H(c.Control));
    EXPECT_STREQ(font.Logical.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.Face, L"Tahoma") << "the font is there to draw with";
    EXPECT_EQ(font.Logical.lfHeight, c.LogicalHeight);
    EXPECT_EQ(font.Logical.lfWeight >= FW_BOLD, c.Bold);
    EXPECT_EQ(font.Logical.lfUnderline != 0, c.Underline);
    // Positive heights are the cell's, negative ones the characters'.
    if (c.LogicalHeight > 0)
      EXPECT_EQ(font.Metrics.tmHeight, c.LogicalHeight);
    else
      EXPECT_EQ(font.Metrics.tmHeight - font.Metrics.tmInternalLeading, -c.LogicalHeight);
  }
  EXPECT_EQ(button->Font(), TFontSpec{}) << "a control without a font of its own has its form's";
  EXPECT_TRUE(link->Font().Underline);

  // The form's font reaches the controls that have none of their own.
  Form->SetFont({"Tahoma", -12, false, false});
  EXPECT_EQ(RealFontOf(H(button)).Logical.lfHeight, -12);
  EXPECT_EQ(RealFontOf(H(header)).Logical.lfHeight, 23);
  IButton* late = Form->CreateButton(page, "btOk");
  EXPECT_EQ(RealFontOf(H(late)).Logical.lfHeight, -12);
}

TEST_F(ControlsTest, LabelsShowAccelCharsAsWindowsDoes) {
  ILabel* label = Form->CreateLabel(nullptr, "lbHeader");
  const auto widthOf = [label](const char* ACaption, bool AShowAccelChar) {
    label->SetShowAccelChar(AShowAccelChar);
    label->SetCaption(ACaption);
    EXPECT_EQ(label->Caption(), ACaption);
    EXPECT_EQ((StyleOf(H(label)) & SS_NOPREFIX) == 0, AShowAccelChar);
    return label->Bounds().Width;
  };
  // "&&" shows one "&", "&Y" shows "Y" (underlined); without accelerators both show as written.
  EXPECT_EQ(widthOf("Q&&A", true), widthOf("Q&A", false));
  EXPECT_LT(widthOf("Q&&A", true), widthOf("Q&&A", false));
  EXPECT_EQ(widthOf("&Yes", true), widthOf("Yes", false));
}

TEST_F(ControlsTest, AutoSizeFollowsTheTextUnlessTurnedOff) {
  ILabel* label = Form->CreateLabel(nullptr, "lbProcess");
  label->SetBounds({7, 2, 5, 5});
  label->SetCaption("Downloading");
  const TBounds shortText = label->Bounds();
  EXPECT_EQ(shortText.Left, 7);
  EXPECT_EQ(shortText.Top, 2);
  EXPECT_GT(shortText.Width, 5);
  label->SetCaption("Unable to connect. Retrying for 30 seconds...");
  EXPECT_GT(label->Bounds().Width, shortText.Width);

  label->SetAutoSize(false);
  label->SetBounds({7, 2, 510, 17});
  label->SetCaption("Installing");
  EXPECT_EQ(label->Bounds(), (TBounds{7, 2, 510, 17}));

  // A word-wrapped label keeps its width and takes the lines' height.
  ILabel* wrapped = Form->CreateLabel(nullptr, "lUpdateMainLabel");
  wrapped->SetFont({"Tahoma", 18, true, false});
  wrapped->SetBounds({119, 19, 120, 10});
  wrapped->SetWordWrap(true);
  wrapped->SetCaption("Tillwright for Quayline v2.5.1 is available for download");
  EXPECT_EQ(wrapped->Bounds().Width, 120);
  EXPECT_GE(wrapped->Bounds().Height, 2 * 18);
  EXPECT_EQ(StyleOf(H(wrapped)) & SS_TYPEMASK, SS_LEFT) << "the static control wraps too";
}

TEST_F(ControlsTest, GaugeShowsTheTruncatedShareAndItsSuffix) {
  IGauge* gauge = Form->CreateGauge(nullptr, "prMain");
  auto* win = dynamic_cast<TWinGauge*>(gauge);
  ASSERT_NE(win, nullptr);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    gauge->SetSuffix(c.Suffix);
    gauge->SetMaxValue(c.MaxValue);
    gauge->SetProgress(c.Progress);
    EXPECT_EQ(gauge->MaxValue(), c.MaxValue);
    EXPECT_EQ(gauge->Progress(), c.KeptProgress);
    EXPECT_EQ(win->Text(), c.Text);
  }
}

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

TEST_F(ControlsTest, MemoTakesAnyLineBreakAndGivesCrLf) {
  IMemo* memo = Form->CreateMemo(nullptr, "FMemo");
  memo->SetBounds({0, 0, 300, 200});
  memo->SetText("First\r\nsecond\rthird\nfourth");
  EXPECT_EQ(memo->Text(), "First\r\nsecond\r\nthird\r\nfourth");
  EXPECT_EQ(SendMessageW(H(memo), EM_GETLINECOUNT, 0, 0), 4);
  const int id = GetDlgCtrlID(H(memo));
  memo->SetReadOnly(true);
  memo->SetWordWrap(true);
  memo->SetVerticalScrollBarOnly();
  const LONG_PTR style = StyleOf(H(memo));
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL);
  EXPECT_FALSE(style & ES_AUTOHSCROLL) << "word wrap";
  // Made anew for its new styles, it is still the same control.
  EXPECT_EQ(memo->Text(), "First\r\nsecond\r\nthird\r\nfourth");
  EXPECT_EQ(GetDlgCtrlID(H(memo)), id);
  EXPECT_EQ(FindControlWindow(Window(), "FMemo"), H(memo));
  EXPECT_EQ(memo->Bounds(), (TBounds{0, 0, 300, 200}));
  memo->SetWordWrap(false);
  EXPECT_TRUE(StyleOf(H(memo)) & ES_AUTOHSCROLL);
  EXPECT_TRUE(StyleOf(H(memo)) & ES_READONLY);

  const std::string longText(70000, 'x');
  memo->SetText(longText);
  EXPECT_EQ(memo->Text().size(), longText.size()) << "no 32 K limit";
}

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

  struct TForeign : TPicture {
    int Width() const override { return 1; }
    int Height() const override { return 1; }
  };
  EXPECT_THROW(image->SetPicture(std::make_shared<TForeign>()), std::invalid_argument);
  EXPECT_EQ(image->Picture(), picture) << "a refused picture changes nothing";
  image->SetPicture(nullptr);
  EXPECT_EQ(image->Picture(), nullptr);
  EXPECT_NE(TSnapshot(H(image)).At(10, 5), red);
}

TEST_F(ControlsTest, TheHandShowsOverAWebLinkAndWhereverItIsAskedFor) {
  IWebLink* link = Form->CreateWebLink(nullptr, "wlOpenReleaseNotes");
  link->SetCaption("Release notes");
  ILabel* label = Form->CreateLabel(nullptr, "lbHeader");
  label->SetCaption("Header");
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  // What the system sends when the mouse moves over a window.
  const auto cursorOver = [](HWND AWindow) {
    SetCursor(nullptr);
    SendMessageW(AWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(AWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  EXPECT_EQ(cursorOver(H(link)), hand);
  EXPECT_NE(cursorOver(H(label)), hand);
  label->SetCursor(TCursorKind::crHandPoint);
  EXPECT_EQ(cursorOver(H(label)), hand);
  link->SetCursor(TCursorKind::crDefault);
  EXPECT_NE(cursorOver(H(link)), hand);
}

TEST_F(ControlsTest, BalloonHintShowsAtTheControlWithoutTakingTheFocus) {
  ICheckBox* box = Form->CreateCheckBox(nullptr, "chkAgreeWithLicense");
  box->SetBounds({50, 94, 20, 20});
  ShowActive();
  box->SetFocus();
  IBalloonHint* hint = Form->BalloonHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->Showing());
  hint->Show(box, "Please accept License agreement");
  EXPECT_TRUE(hint->Showing());
  EXPECT_EQ(hint->Text(), "Please accept License agreement");

  HWND tip = dynamic_cast<TWinBalloonHint*>(hint)->Window();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(ClassOf(tip), TOOLTIPS_CLASSW);
  EXPECT_TRUE(StyleOf(tip) & TTS_BALLOON);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(GetWindow(tip, GW_OWNER), Window());
  EXPECT_TRUE(box->Focused()) << "the hint took the focus";
  EXPECT_EQ(GetForegroundWindow(), Window());
  // The stem points at the middle of the control's bottom edge.
  RECT control, balloon;
  GetWindowRect(H(box), &control);
  GetWindowRect(tip, &balloon);
  const POINT stem{(control.left + control.right) / 2, control.bottom};
  EXPECT_TRUE(stem.x >= balloon.left && stem.x <= balloon.right) << balloon.left << ".." << balloon.right;
  EXPECT_TRUE(std::abs(balloon.top - stem.y) <= 2 || std::abs(balloon.bottom - stem.y) <= 2)
      << balloon.top << ".." << balloon.bottom << " at " << stem.y;

  hint->Show(nullptr, "Second");
  EXPECT_EQ(hint->Text(), "Second");
  hint->Hide();
  EXPECT_FALSE(hint->Showing());
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
