// What only the Win32 backend's pictures and boxes have: the decoded pixels'
// layout, the DPI filter, the box modes and the real system box. What every
// decoder must do is in tests/content/PictureDecoderContractTest.cpp.
#include <wincodec.h>

#include <thread>

#include "WinTestSupport.h"
#include "platform/Exception.h"
#include "ui/win32/WicPictureDecoder.h"
#include "ui/win32/WinPicture.h"
#include "ui/win32/WinPictureScale.h"

namespace {

std::uint32_t PixelOf(const TPictureRef& APicture, int AX, int AY) {
  const auto* picture = dynamic_cast<const TWinPicture*>(APicture.get());
  DIBSECTION section{};
  GetObjectW(picture->Bitmap(), sizeof(section), &section);
  const auto* row = static_cast<const std::uint8_t*>(section.dsBm.bmBits) + AY * section.dsBm.bmWidthBytes;
  return reinterpret_cast<const std::uint32_t*>(row)[AX];
}

// The smooth filter that sizes pictures to the monitor's DPI.
TEST(PictureScale, EnlargingBlendsNeighboursAndReducingWeighsThem) {
  using Pixels = std::vector<std::uint32_t>;
  const std::uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu, clear = 0;
  const auto grey = [](std::uint32_t AValue) { return 0xFF000000u | AValue * 0x010101u; };
  const struct {
    const char* What;
    Pixels Source;
    int Width, Height, NewWidth, NewHeight;
    Pixels Expected;
  } cases[] = {
      {"same size", {black, white}, 2, 1, 2, 1, {black, white}},
      {"one pixel to nine", {grey(77)}, 1, 1, 3, 3, Pixels(9, grey(77))},
      {"two to four: the inner two blend", {black, white}, 2, 1, 4, 1, {black, grey(64), grey(191), white}},
      // Each target pixel weighs the pair it covers at 3/4 and the next pixel out at 1/4.
      {"four to two: a tent twice as wide", {black, white, white, white}, 4, 1, 2, 1, {grey(146), white}},
      {"columns as rows", {black, white}, 1, 2, 1, 4, {black, grey(64), grey(191), white}},
      {"premultiplied alpha blends as colour does",
       {clear, white},
       2,
       1,
       4,
       1,
       {clear, 0x40404040u, 0xBFBFBFBFu, white}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScalePixels(c.Source, c.Width, c.Height, c.NewWidth, c.NewHeight), c.Expected) << c.What;
  }
  // A 106-pixel logo at 150 % and 200 %: every pixel of a one-colour picture stays that colour.
  for (const int size : {159, 212}) {
    EXPECT_EQ(ScalePixels(Pixels(106 * 106, grey(200)), 106, 106, size, size),
              Pixels(static_cast<std::size_t>(size) * size, grey(200)))
        << size;
  }
}

TEST(WicPictureDecoder, GivesTopDownPremultipliedPixelsOnAnyThread) {
  // Two pixels: opaque red above half-transparent orange (200, 100, 0, alpha 128).
  const std::string png = EncodePicture(GUID_ContainerFormatPng, 1, 2, {0xffff0000u, 0x80c86400u});
  TPictureRef picture;
  std::thread worker([&] { picture = TWicPictureDecoder().DecodePng(png); });
  worker.join();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(PixelOf(picture, 0, 0), 0xffff0000u);
  const std::uint32_t blended = PixelOf(picture, 0, 1);
  EXPECT_EQ(blended >> 24, 0x80u);
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xff), 100, 1) << "red times alpha";
  EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xff), 50, 1);
}

// Windows' box modes: with no owner a box holds every window of the thread
// (task-modal), owned by the main form it holds that form alone. A
// QMessageBox run by exec() is application-modal whatever its parent. (The
// boxes' shared cases are in tests/ui_contract/BoxContract.cpp.)
TEST_F(FormTest, ABoxHoldsEveryWindowUnlessTheMainFormOnScreenOwnsIt) {
  TWinUi::TBox seen;
  Ui.SetBoxPresenter([&seen](const TWinUi::TBox& ABox) {
    seen = ABox;
    return ABox.Type & MB_YESNO ? IDNO : IDOK;
  });
  EXPECT_FALSE(Ui.AskYesNo(nullptr, "Are you sure you want to exit setup?"));
  EXPECT_EQ(seen.Type & MB_MODEMASK, static_cast<UINT>(MB_TASKMODAL));
  Ui.ShowWarning("no main form");
  EXPECT_EQ(seen.Type & MB_MODEMASK, static_cast<UINT>(MB_TASKMODAL));
  Ui.SetMainForm(Form.get());
  Ui.ShowWarning("hidden");
  EXPECT_EQ(seen.Type & MB_MODEMASK, static_cast<UINT>(MB_TASKMODAL));
  Form->Show();
  Ui.ShowWarning("shown");
  EXPECT_EQ(seen.Type & MB_MODEMASK, static_cast<UINT>(MB_APPLMODAL));
  Ui.SetMainForm(nullptr);
}

// The real box: found on screen, looked at, and answered with its No button.
struct TBoxSeen {
  HWND Owner = nullptr;
  RECT Rect{};
  std::wstring Text;
  bool OwnerEnabled = true;
  bool Found = false;
};
TBoxSeen gBoxSeen;
WPARAM gBoxAnswer = IDNO;

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR ATimer, DWORD) {
  HWND box = FindWindowW(L"#32770", nullptr);
  if (!box) return;
  KillTimer(nullptr, ATimer);
  gBoxSeen.Found = true;
  gBoxSeen.Owner = GetWindow(box, GW_OWNER);
  GetWindowRect(box, &gBoxSeen.Rect);
  gBoxSeen.OwnerEnabled = gBoxSeen.Owner && IsWindowEnabled(gBoxSeen.Owner);
  wchar_t text[256] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 256);
  gBoxSeen.Text = text;
  PostMessageW(box, WM_COMMAND, gBoxAnswer, 0);
}

TEST(SystemBox, AQuestionStandsInTheMiddleOfItsOwnerWhichWaits) {
  TWinUi ui;
  std::unique_ptr<IForm> form = ui.CreateForm("fmMain");
  form->SetClientSize(534, 352);
  form->SetCaption("Tillwright for Quayline Installation");
  form->Show();
  HWND window = WinHandleOf(form.get());
  SetWindowPos(window, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  gBoxSeen = {};
  gBoxAnswer = IDNO;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &AnswerBox);
  const bool yes = ui.AskYesNo(form.get(), "Are you sure you want to cancel progress and exit setup?");
  KillTimer(nullptr, timer);
  ASSERT_TRUE(gBoxSeen.Found);
  EXPECT_FALSE(yes) << "answered No";
  EXPECT_EQ(gBoxSeen.Owner, window);
  EXPECT_FALSE(gBoxSeen.OwnerEnabled);
  EXPECT_TRUE(IsWindowEnabled(window)) << "and back once the box is gone";
  EXPECT_EQ(gBoxSeen.Text, L"Are you sure you want to cancel progress and exit setup?");
  RECT owner;
  GetWindowRect(window, &owner);
  EXPECT_LE(std::abs((gBoxSeen.Rect.left + gBoxSeen.Rect.right) - (owner.left + owner.right)), 1);
  EXPECT_LE(std::abs((gBoxSeen.Rect.top + gBoxSeen.Rect.bottom) - (owner.top + owner.bottom)), 1);
}

// A warning after a failed download leaves the main form as it found it:
// enabled, active, and the only window of the thread on screen.
TEST(SystemBox, AWarningGivesItsMainFormBackUsable) {
  TWinUi ui;
  ui.SetApplicationTitle("Tillwright for Quayline Installation");
  std::unique_ptr<IForm> form = ui.CreateForm("fmMain");
  std::unique_ptr<IForm> viewer = ui.CreateForm("fmViewer");
  form->SetClientSize(534, 352);
  form->Show();
  ui.SetMainForm(form.get());
  HWND window = WinHandleOf(form.get());
  ASSERT_TRUE(WaitUntil([window] { return GetForegroundWindow() == window; }));
  gBoxSeen = {};
  gBoxAnswer = IDOK;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &AnswerBox);
  ui.ShowWarning("If you are using some antivirus program try to turn it off until download is complete.\r\nNot Found");
  KillTimer(nullptr, timer);
  ASSERT_TRUE(gBoxSeen.Found);
  EXPECT_EQ(gBoxSeen.Owner, window);
  EXPECT_FALSE(gBoxSeen.OwnerEnabled);
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_EQ(GetActiveWindow(), window) << "the activation went back to the wizard";
  EXPECT_FALSE(IsWindowVisible(WinHandleOf(viewer.get())));
  ui.SetMainForm(nullptr);
}

}  // namespace
