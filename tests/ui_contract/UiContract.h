// What every UI backend must do, written once against the portable interfaces
// (IUi, IForm, the controls, IMessageLoop). Each backend's suite links these
// cases with a TUiBackend of its own (UiBackends()), which makes its objects
// and answers the few questions only the native toolkit can (is the window on
// screen, what font does it draw with). A case a backend cannot pass is listed
// there with the reason, and shows as skipped with that reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "ui/Ui.h"

class TUiBackend {
 public:
  virtual ~TUiBackend() = default;
  virtual std::string Name() const = 0;
  // "Suite.Case" -> why this backend cannot pass it.
  virtual std::map<std::string, std::string> Exceptions() const { return {}; }

  virtual std::unique_ptr<IMessageLoop> CreateMessageLoop() const = 0;
  virtual std::unique_ptr<IUi> CreateUi() const = 0;
  // Handles messages until APredicate holds; false after a generous time, so
  // that a hang fails the case instead of the suite.
  virtual bool WaitUntil(const std::function<bool()>& APredicate) const = 0;
  // Handles every message waiting now.
  virtual void HandleWaitingMessages() const = 0;

  // Windows as the desktop has them, in screen pixels.
  virtual TBounds FrameOf(const IForm* AForm) const = 0;
  virtual TBounds WorkAreaOf(const IForm* AForm) const = 0;
  // Moves the window's frame as the user would, and waits until it stands there.
  virtual void MoveFrame(IForm* AForm, int ALeft, int ATop) const = 0;
  // The client area as the window system has it, not as the form says.
  virtual TBounds NativeClientOf(const IForm* AForm) const = 0;
  // The border: one the user can drag, or one fixed at the client size.
  virtual bool Sizeable(const IForm* AForm) const = 0;
  virtual bool FixedAtItsSize(const IForm* AForm) const = 0;
  struct TFrameButtons {
    bool Caption, SystemMenu, Close, Minimize, Maximize;
  };
  virtual TFrameButtons FrameButtonsOf(const IForm* AForm) const = 0;
  // The window is on screen (its own flag and every parent's).
  virtual bool OnScreen(const IControl* AControl) const = 0;
  // AWindow stays above AOwner (owned, or its transient child).
  virtual bool KeptAbove(const IForm* AWindow, const IForm* AOwner) const = 0;
  enum class TFill { Window, ButtonFace, Other };
  // The colour the control's background shows.
  virtual TFill FillOf(const IControl* AControl) const = 0;

  // The window's close box, as the user clicks it.
  virtual void ClickCloseBox(IForm* AForm) const = 0;
  // AWindow runs modally over AOver: AOver takes no input until it ends.
  virtual bool RunsModallyOver(const IForm* AWindow, const IForm* AOver) const = 0;
  // Makes the form report AMessage the way the window system would bring it
  // about (a move, the focus leaving, another application's activation, a
  // minimise); true once the window is in the state the message tells of.
  virtual bool Provoke(IForm* AForm, std::uint32_t AMessage) const = 0;

  // The skin the program carries (the "MI_SKIN" resource).
  virtual std::string ProgramSkin() const = 0;
  // The skin is the application's: no case leaves one for the next.
  virtual void ResetSkin() const = 0;
  // The control draws itself in the skin's colours rather than the system's.
  virtual bool DrawnInSkinColours(const IControl* AControl) const = 0;
  // Shows the form and makes it the active window, so that the focus is real.
  virtual bool ShowActive(IForm* AForm) const = 0;
  // Input as the keyboard and the mouse bring it, handled before they return:
  // a key (a virtual key, 'A' to 'Z' typing small letters) at the control
  // with the focus; the left button at a point of AAt's client area.
  virtual void PressKey(int AVirtualKey) const = 0;
  virtual void ReleaseKey(int AVirtualKey) const = 0;
  virtual void PressMouse(IControl* AAt, int AX, int AY) const = 0;
  virtual void ReleaseMouse(IControl* AAt, int AX, int AY) const = 0;
  // The Tab key stops at the control.
  virtual bool InTabOrder(const IControl* AControl) const = 0;

  // The native object behind a control (a widget, a window handle), to
  // compare; null for none.
  virtual const void* NativeOf(const IControl* AControl) const = 0;
  virtual const void* NativeParentOf(const IControl* AControl) const = 0;
  // What tests and accessibility tools find under a design name in the form.
  virtual const void* FindByName(const IForm* AForm, const std::string& AName) const = 0;
  enum class TKind { PageControl, Page, Panel, Label, WebLink, Image, CheckBox, Button, Gauge, Marquee, Memo };
  // The native object is the toolkit's own of that kind (a marquee moves
  // without a value).
  virtual bool IsNativeKind(const IControl* AControl, TKind AKind) const = 0;
  // Where the toolkit has the control in its parent; moved by the toolkit's own means.
  virtual TBounds NativeBoundsOf(const IControl* AControl) const = 0;
  virtual void MoveNatively(IControl* AControl, const TBounds& ABounds) const = 0;
  // The font the control draws with, as the toolkit realises it.
  struct TDrawnFont {
    std::string Family;
    int CharacterHeight = 0;  // pixels, internal leading left out
    int CellHeight = 0;       // pixels of a line
    bool Bold = false, Underline = false;
  };
  virtual TDrawnFont DrawnFontOf(const IControl* AControl) const = 0;
  // A word-wrapped label wraps in the toolkit too, not only in its bounds.
  virtual bool WrapsNatively(const ILabel* ALabel) const = 0;
  // The gauge's text as drawn.
  virtual std::string GaugeTextOf(const IGauge* AGauge) const = 0;
  struct TMemoLook {
    int Lines = 0;
    bool ReadOnly = false, WordWrap = false, VerticalBar = false, HorizontalBar = false;
  };
  virtual TMemoLook MemoLookOf(const IMemo* AMemo) const = 0;
  // A picture of AWidth x AHeight pixels, decoded by the backend's decoder.
  virtual TPictureRef SolidPicture(int AWidth, int AHeight) const = 0;
  // The image control draws a picture.
  virtual bool ShowsAPicture(const IImage* AImage) const = 0;
  // The control's client area as it draws it now: 0xRRGGBB a pixel, row by row.
  struct TPixels {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Rgb;
    std::uint32_t At(int AX, int AY) const { return Rgb.at(static_cast<std::size_t>(AY) * Width + AX); }
  };
  virtual TPixels PixelsOf(const IControl* AControl) const = 0;
  // The mouse pointer over the control is the pointing hand.
  virtual bool HandOver(const IControl* AControl) const = 0;
  // The hint is on screen, belongs to the form, and points at the middle of
  // AAt's bottom edge.
  virtual bool HintOnScreen(IBalloonHint* AHint) const = 0;
  virtual bool HintBelongsTo(IBalloonHint* AHint, const IForm* AForm) const = 0;
  virtual bool HintPointsBelow(IBalloonHint* AHint, const IControl* AAt) const = 0;

  // A message box as the user would see it.
  struct TSeenBox {
    std::string Text, Title;
    bool Question = false, Warning = false;
    bool YesNo = false, OkOnly = false, FirstButtonDefault = false;
    const void* Owner = nullptr;  // the native window it belongs to
    bool CentredOnOwner = false;
  };
  // From now on AUi's boxes are not shown but handed to AAnswer, which
  // presses Yes (or OK) when it returns true, No otherwise. The result puts
  // back whatever answered before.
  virtual std::function<void()> AnswerBoxes(IUi& AUi, std::function<bool(const TSeenBox&)> AAnswer) const = 0;
};

// The parameter of every contract suite; the name is the backend's.
struct TUiBackendParam {
  const TUiBackend* Backend;
};
inline std::string PrintToString(const TUiBackendParam& AParam) { return AParam.Backend->Name(); }
inline std::string BackendName(const ::testing::TestParamInfo<TUiBackendParam>& AInfo) {
  return AInfo.param.Backend->Name();
}

class UiContractTest : public ::testing::TestWithParam<TUiBackendParam> {
 protected:
  // A form for the case, made on the backend and gone with the case.
  void MakeForm() {
    FUi = Backend().CreateUi();
    Form = FUi->CreateForm("fmTest");
  }
  void TearDown() override {
    Form.reset();
    FUi.reset();
    Backend().ResetSkin();
  }
  IUi& Ui() { return *FUi; }

  const TUiBackend& Backend() const { return *GetParam().Backend; }
  bool WaitUntil(const std::function<bool()>& APredicate) const { return Backend().WaitUntil(APredicate); }
  void HandleWaitingMessages() const { Backend().HandleWaitingMessages(); }

  // Skips a case the backend lists as one it cannot pass, saying why.
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string suite = info->test_suite_name();
    suite = suite.substr(suite.find('/') + 1);
    std::string name = info->name();
    name = name.substr(0, name.find('/'));
    const auto exceptions = Backend().Exceptions();
    const auto found = exceptions.find(suite + "." + name);
    if (found != exceptions.end()) GTEST_SKIP() << Backend().Name() << " cannot pass this case: " << found->second;
  }

  std::unique_ptr<IForm> Form;

 private:
  std::unique_ptr<IUi> FUi;
};

// A contract suite whose cases start from a hidden form of the backend.
class FormContractTest : public UiContractTest {
 protected:
  void SetUp() override {
    UiContractTest::SetUp();
    if (!IsSkipped()) MakeForm();
  }
};

// Doubled centres keep the comparison in whole pixels.
inline void ExpectCentred(const TBounds& AInner, const TBounds& AOuter, int ATolerance) {
  EXPECT_LE(std::abs((AInner.Left + AInner.Right()) - (AOuter.Left + AOuter.Right())), ATolerance);
  EXPECT_LE(std::abs((AInner.Top + AInner.Bottom()) - (AOuter.Top + AOuter.Bottom())), ATolerance);
}

// The backends a suite's program runs the contract against, each with the
// cases it cannot pass: defined once by each backend's suite.
std::vector<TUiBackendParam> UiBackends();

// Runs a contract suite against every backend of the program.
#define TW_UI_CONTRACT(SUITE) \
  INSTANTIATE_TEST_SUITE_P(UiContract, SUITE, ::testing::ValuesIn(UiBackends()), BackendName)
