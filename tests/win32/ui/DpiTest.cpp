// The form at the DPI the system runs at: CTest runs these cases at 96 dpi in
// the headless prefix and again at 144 and 192 dpi in prefixes of their own
// (run_at_dpi.sh sets LogPixels there, as Wine takes it). Whatever the DPI,
// the form looks like the 96-dpi form enlarged, and stays on the screen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "WinTestSupport.h"
#include "ui/win32/WicPictureDecoder.h"
#include "ui/win32/WinControlName.h"
#include "ui/win32/WinDpi.h"

namespace {

using DpiTest = FormTest;

RECT RectOf(HWND AWindow) {
  RECT rect;
  GetWindowRect(AWindow, &rect);
  return rect;
}

bool Inside(const RECT& AInner, const RECT& AOuter) {
  return AInner.left >= AOuter.left && AInner.top >= AOuter.top && AInner.right <= AOuter.right &&
         AInner.bottom <= AOuter.bottom;
}

TEST_F(DpiTest, ControlsFontsAndPicturesScaleAndEverythingStaysOnScreen) {
  // The DPI the run was started for; without one, whatever the prefix says.
  const char* asked = std::getenv("TW_EXPECT_DPI");
  const int dpi = DpiOf(Window());
  if (asked) ASSERT_EQ(dpi, std::atoi(asked)) << "the prefix's LogPixels did not reach the program";

  Form->SetResizable(false);
  Form->SetClientSize(534, 352);
  Form->SetPosition(TFormPosition::poScreenCenter);
  IImage* logo = Form->CreateImage(nullptr, "iMainLogo");
  logo->SetBounds({50, 15, 106, 106});
  logo->SetCenter(true);
  TWicPictureDecoder decoder;
  logo->SetPicture(decoder.DecodePng(SolidPng(40, 40, RGB(200, 0, 0))));
  ILabel* header = Form->CreateLabel(nullptr, "lbHeader");
  header->SetAutoSize(false);
  header->SetBounds({172, 15, 273, 23});
  header->SetFont({"Tahoma", 23, true, false});
  header->SetCaption("Tillwright Setup Wizard");
  IButton* button = Form->CreateButton(nullptr, "btDownload");
  button->SetBounds({157, 306, 226, 28});
  button->SetCaption("Proceed to Installation");
  ShowActive();

  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(Window(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT area = monitor.rcWork, window = RectOf(Window());
  // Windows offers a scale only on a screen the 96-dpi form enlarged fits:
  // run_at_dpi.sh gives the higher DPIs a screen of that size, so a window or
  // control off the screen is the form's fault, not the screen's.
  RECT wanted{0, 0, ToDevice(534, dpi), ToDevice(352, dpi)};
  AdjustWindowRectForDpi(wanted, static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_STYLE)),
                         static_cast<DWORD>(GetWindowLongPtrW(Window(), GWL_EXSTYLE)), dpi);
  const bool fits =
      wanted.right - wanted.left <= area.right - area.left && wanted.bottom - wanted.top <= area.bottom - area.top;
  std::printf("%d dpi, work area %ld x %ld, window %ld x %ld%s\n", dpi, area.right - area.left, area.bottom - area.top,
              wanted.right - wanted.left, wanted.bottom - wanted.top,
              fits ? "" : ": larger than the screen, which the checks below will show");
  EXPECT_TRUE(Inside(window, area));
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, ToDevice(534, dpi));
  EXPECT_EQ(client.bottom, ToDevice(352, dpi));
  // Every control in the client area, the window in its monitor's work area.
  POINT origin{0, 0};
  ClientToScreen(Window(), &origin);
  const RECT clientOnScreen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  for (IControl* control : std::initializer_list<IControl*>{logo, header, button}) {
    EXPECT_TRUE(Inside(RectOf(H(control)), clientOnScreen)) << ControlNameOf(H(control));
    const RECT shown = RectOf(H(control));
    EXPECT_EQ(shown.right - shown.left, ToDevice(control->Bounds().Width, dpi)) << ControlNameOf(H(control));
  }

  // The 40-pixel picture covers 40 design pixels, centred in the image.
  const TSnapshot image(H(logo));
  const int side = ToDevice(40, dpi), from = (ToDevice(106, dpi) - side) / 2;
  EXPECT_EQ(image.CountInRow(from + side / 2, RGB(200, 0, 0)), side);
  EXPECT_EQ(image.At(from, from), RGB(200, 0, 0));
  EXPECT_NE(image.At(from - 1, from - 1), RGB(200, 0, 0));
  EXPECT_EQ(image.At(from + side - 1, from + side - 1), RGB(200, 0, 0));
  EXPECT_NE(image.At(from + side, from + side), RGB(200, 0, 0));

  // The header's font is 23 design pixels high.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(H(header), WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_EQ(std::abs(font.lfHeight), ToDevice(23, dpi));
}

// The agreement window as the viewer makes it: its size is the window's own,
// frame included. At 150 % on a 1080-line screen (a run of its own) a client
// size of 800 x 700 put the OK button under the taskbar.
TEST_F(DpiTest, TheAgreementWindowAndItsOkButtonStayInsideTheWorkArea) {
  const int dpi = DpiOf(Window());
  Form->SetClientSize(534, 352);
  Form->SetPosition(TFormPosition::poScreenCenter);
  ShowActive();
  Ui.SetMainForm(Form.get());
  std::unique_ptr<IForm> viewer = Ui.CreateForm("fmAgreement");
  viewer->SetBorderIcons(true, false, true);
  viewer->SetPosition(TFormPosition::poMainFormCenter);
  viewer->SetOuterSize(800, 700);
  IMemo* memo = viewer->CreateMemo(nullptr, "mmText");
  memo->SetAlign(TAlign::alClient, TMargins{0, 0, 0, 0});
  IPanel* panel = viewer->CreatePanel(nullptr, "pnlBottom");
  panel->SetBounds({0, 700 - 41, 800, 41});
  panel->SetAlign(TAlign::alBottom, TMargins{0, 0, 0, 0});
  IButton* ok = viewer->CreateButton(panel, "btOk");
  ok->SetBounds({800 - 5 - 75, 5, 75, 31});
  ok->SetAlign(TAlign::alRight, TMargins{TMargins{}.Left, 5, 5, 5});
  ok->SetCaption("OK");
  viewer->Show();
  HandleWaitingMessages();

  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(H(viewer.get()), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT area = monitor.rcWork, frame = RectOf(H(viewer.get())), button = RectOf(H(ok));
  std::printf("%d dpi, work area %ld x %ld, agreement window %ld x %ld at %ld,%ld, OK at %ld,%ld-%ld,%ld\n", dpi,
              area.right - area.left, area.bottom - area.top, frame.right - frame.left, frame.bottom - frame.top,
              frame.left, frame.top, button.left, button.top, button.right, button.bottom);
  EXPECT_TRUE(Inside(frame, area));
  EXPECT_EQ(frame.right - frame.left, std::min<LONG>(ToDevice(800, dpi), area.right - area.left));
  EXPECT_EQ(frame.bottom - frame.top, std::min<LONG>(ToDevice(700, dpi), area.bottom - area.top));
  RECT client;
  GetClientRect(H(viewer.get()), &client);
  POINT origin{0, 0};
  ClientToScreen(H(viewer.get()), &origin);
  const RECT clientOnScreen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  EXPECT_TRUE(Inside(button, clientOnScreen));
  EXPECT_TRUE(Inside(button, area));
  // At the bottom right of the window, as designed, give or take the design
  // pixel that a client area of any device size rounds to.
  EXPECT_NEAR(clientOnScreen.right - button.right, ToDevice(5, dpi), ToDevice(1, dpi));
  EXPECT_NEAR(clientOnScreen.bottom - button.bottom, ToDevice(5, dpi), ToDevice(1, dpi));
  viewer.reset();
  Ui.SetMainForm(nullptr);
}

// Moved to a monitor of another DPI, the window takes the system's rectangle
// and stays inside the work area. Wine sends no WM_DPICHANGED: the test sends
// the one Windows would.
TEST_F(DpiTest, AChangeOfMonitorKeepsTheWindowInsideTheWorkArea) {
  Form->SetClientSize(534, 352);
  ShowActive();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(Window(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT area = monitor.rcWork;
  const int dpi = DpiOf(Window());
  const struct {
    const char* What;
    RECT Suggested;
  } cases[] = {
      {"inside", {area.left + 10, area.top + 10, area.left + 410, area.top + 310}},
      {"past the bottom-right", {area.right - 200, area.bottom - 100, area.right + 200, area.bottom + 200}},
      {"larger than the area", {area.left - 50, area.top, area.right + 50, area.bottom + 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    RECT suggested = c.Suggested;
    SendMessageW(Window(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    const RECT shown = RectOf(Window());
    EXPECT_TRUE(Inside(shown, area));
    const bool fitted = Inside(c.Suggested, area);
    if (fitted) {
      EXPECT_EQ(shown.left, c.Suggested.left);
      EXPECT_EQ(shown.top, c.Suggested.top);
    }
    EXPECT_EQ(shown.right - shown.left, std::min(c.Suggested.right - c.Suggested.left, area.right - area.left));
    EXPECT_EQ(shown.bottom - shown.top, std::min(c.Suggested.bottom - c.Suggested.top, area.bottom - area.top));
  }
}

}  // namespace
