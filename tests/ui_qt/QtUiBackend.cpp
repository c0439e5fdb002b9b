// The Qt backend as the UI contract meets it, under the offscreen platform.
#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include "QtTestSupport.h"
#include "platform/Resources.h"
#include "ui/qt/QtMessageLoop.h"
#include "ui/qt/QtPictureDecoder.h"
#include "ui/qt/QtStyleSheet.h"
#include "ui_contract/UiContract.h"

namespace {

// Answers the shared UI contract's questions from Qt and carries out its actions on Qt widgets.
// UiBackends hands the contract one constant backend, which makes the message loop and the Ui; the
// other calls reach the widget behind a control through W and read its geometry, flags, font or
// pixels, or send it input. The backend has no state of its own. What it changes lies in the form,
// the Ui or the application: ProvokeAndWatch puts the form's handler back itself, while
// AnswerBoxes leaves that to the function it returns.
TBounds BoundsOf(const QRect& ARect) { return {ARect.x(), ARect.y(), ARect.width(), ARect.height()}; }

class TQtUiBackend : public TUiBackend {
 public:
  std::string Name() const override { return "Qt"; }
  // Each key is a contract case written as suite, dot, case, and has to change with that case's
  // name; the value is the reason it does not hold on Qt.
  std::map<std::string, std::string> Exceptions() const override {
    return {{"MessageLoopContract.ATimerThatOutlivesItsLoopNeverTicks",
             "a QTimer belongs to the thread's Qt event loop, which outlives every TQtMessageLoop, so it keeps "
             "ticking; nothing it calls is gone"},
            {"LayoutContract.APageFollowsItsControlWhileTheFormIsHidden",
             "a QStackedWidget sizes its pages in its resize event, which Qt sends a hidden widget only once it "
             "is shown; the shown case holds"},
            {"ControlsContract.APageFillsItsControlBeforeItIsActive",
             "a QStackedLayout sizes its current page only; a page takes its size when it becomes current"},
            {"BoxContract.AWarningBelongsToTheMainFormOnScreenOnly",
             "a QMessageBox with a parent is centred on it by Qt, and a warning stands at the default position; "
             "the Qt edition leaves it without one, and giving the activation back to the wizard (Windows' "
             "reason for the owner) to the window manager"},
            {"ControlsContract.APositiveDesignHeightIsTheHeightOfALineAsDrawn",
             "the offscreen platform has no Tahoma and no real metrics (a line there is as high as the pixel "
             "size asked for), so a line's height cannot be read back; the character heights are checked"}};
  }
  std::unique_ptr<IMessageLoop> CreateMessageLoop() const override { return std::make_unique<TQtMessageLoop>(); }
  std::unique_ptr<IUi> CreateUi() const override { return std::make_unique<TQtUi>(); }
  // The leading :: picks the free function; without it the method would call itself without end.
  bool WaitUntil(const std::function<bool()>& APredicate) const override { return ::WaitUntil(APredicate); }
  // Handles what is waiting now and returns without waiting for more.
  void HandleWaitingMessages() const override { QCoreApplication::processEvents(); }

  TBounds FrameOf(const IForm* AForm) const override { return BoundsOf(W(AForm)->frameGeometry()); }
  TBounds WorkAreaOf(const IForm* AForm) const override { return BoundsOf(W(AForm)->screen()->availableGeometry()); }
  // For a window both move and pos count the frame, so they can be compared. The wait covers a
  // window system that moves it later.
  void MoveFrame(IForm* AForm, int ALeft, int ATop) const override {
    W(AForm)->move(ALeft, ATop);
    EXPECT_TRUE(::WaitUntil([&] { return W(AForm)->pos() == QPoint(ALeft, ATop); }));
  }
  // Unlike FrameOf, this leaves out the frame; both are in screen coordinates.
  TBounds NativeClientOf(const IForm* AForm) const override { return BoundsOf(W(AForm)->geometry()); }
  bool Sizeable(const IForm* AForm) const override {
    return W(AForm)->minimumSize() == QSize(0, 0) && W(AForm)->maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  // Stricter than not Sizeable: both limits must equal the present size, so a window with other
  // limits is neither.
  bool FixedAtItsSize(const IForm* AForm) const override {
    const QWidget* window = W(AForm);
    return window->minimumSize() == window->size() && window->maximumSize() == window->size();
  }
  // The values go by position: title bar, system menu, close, minimize, maximize. A title bar
  // counts only on a real window.
  TFrameButtons FrameButtonsOf(const IForm* AForm) const override {
    const Qt::WindowFlags flags = W(AForm)->windowFlags();
    return {flags.testFlag(Qt::Window) && flags.testFlag(Qt::WindowTitleHint), flags.testFlag(Qt::WindowSystemMenuHint),
            flags.testFlag(Qt::WindowCloseButtonHint), flags.testFlag(Qt::WindowMinimizeButtonHint),
            flags.testFlag(Qt::WindowMaximizeButtonHint)};
  }
  // isVisible is false as soon as a parent is hidden, so a control on a page that is not showing
  // is not on screen.
  bool OnScreen(const IControl* AControl) const override { return W(AControl)->isVisible(); }
  // windowHandle is null until Qt has made the native window, so both forms must have been shown
  // before.
  bool KeptAbove(const IForm* AWindow, const IForm* AOwner) const override {
    return W(AWindow)->windowHandle()->transientParent() == W(AOwner)->windowHandle();
  }
  TFill FillOf(const IControl* AControl) const override {
    // A widget that does not fill its background shows its parent's; a window
    // that does not shows the style's window colour, which in Qt's own palette
    // may well equal the button face.
    const QWidget* widget = W(AControl);
    while (!widget->autoFillBackground() && !widget->isWindow()) widget = widget->parentWidget();
    // The walk up ended at a window that does not fill itself either.
    if (!widget->autoFillBackground()) return TFill::Window;
    const QColor colour = widget->palette().color(QPalette::Window);
    // Tested before the window colour: where the palette has the same colour for both, a widget
    // that fills itself counts as button face.
    if (colour == QApplication::palette().color(QPalette::Button)) return TFill::ButtonFace;
    if (colour == QApplication::palette().color(QPalette::Window)) return TFill::Window;
    return TFill::Other;
  }

  // Closes the native window, so the form gets a close event as it does from the frame's own
  // button. The form must have been shown.
  void ClickCloseBox(IForm* AForm) const override { W(AForm)->windowHandle()->close(); }
  // The owner is not examined; being modal and the topmost modal widget is enough.
  bool RunsModallyOver(const IForm* AWindow, const IForm*) const override {
    return W(AWindow)->isModal() && QApplication::activeModalWidget() == W(AWindow);
  }
  // Picks how to cause AMessage and what must already be true when the form reports it. Only the
  // four messages below are accepted: for another one provoke stays empty, and calling an empty
  // std::function throws std::bad_function_call.
  bool Provoke(IForm* AForm, std::uint32_t AMessage) const override {
    QWidget* window = W(AForm);
    std::function<bool()> arrived = [] { return true; };
    std::function<void()> provoke;
    if (AMessage == WinMsg::Moving) {
      // An offset from the present position makes sure there is a move to report: from 100, 80 the
      // window goes to 110, 90.
      const QPoint to = window->pos() + QPoint(10, 10);
      arrived = [window, to] { return window->pos() == to; };
      provoke = [window, to] { window->move(to); };
    } else if (AMessage == WinMsg::KillFocus) {
      provoke = [window] {
        QEvent deactivate(QEvent::WindowDeactivate);
        // sendEvent delivers before it returns, so the event may live on the stack.
        QApplication::sendEvent(window, &deactivate);
      };
    } else if (AMessage == WinMsg::ActivateApp) {
      // Emits the signal by hand; listeners hear of the change while the application's real state
      // stays as it was.
      provoke = [] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); };
    } else if (AMessage == WinMsg::SysCommand) {
      arrived = [window] { return window->isMinimized(); };
      provoke = [window] { window->setWindowState(Qt::WindowMinimized); };
    }
    return ProvokeAndWatch(AForm, AMessage, arrived, provoke);
  }

  std::string ProgramSkin() const override { return LoadResourceBytes("MI_SKIN"); }
  void ResetSkin() const override { TQtStyleSheet::SetSkin(QString()); }
  // Takes both a style sheet on the application and a section name on the widget; either alone
  // does not count.
  bool DrawnInSkinColours(const IControl* AControl) const override {
    return !qApp->styleSheet().isEmpty() && !W(AControl)->property("skinSection").toString().isEmpty();
  }
  bool ShowActive(IForm* AForm) const override {
    AForm->Show();
    W(AForm)->activateWindow();
    return QTest::qWaitForWindowActive(W(AForm));
  }
  // Keys go to the widget with the focus, as from a keyboard, so a test has to make its form
  // active first.
  void PressKey(int AVirtualKey) const override { QTest::keyPress(KeyTarget(), QtKey(AVirtualKey)); }
  void ReleaseKey(int AVirtualKey) const override { QTest::keyRelease(KeyTarget(), QtKey(AVirtualKey)); }
  // The position is relative to the control. A release may lie outside it, which is how a press is
  // dragged off.
  void PressMouse(IControl* AAt, int AX, int AY) const override {
    QTest::mousePress(W(AAt), Qt::LeftButton, {}, QPoint(AX, AY));
  }
  void ReleaseMouse(IControl* AAt, int AX, int AY) const override {
    QTest::mouseRelease(W(AAt), Qt::LeftButton, {}, QPoint(AX, AY));
  }
  // The policy is a set of bits: StrongFocus contains TabFocus, ClickFocus does not, so a button
  // that takes only clicks is out of the order.
  bool InTabOrder(const IControl* AControl) const override { return (W(AControl)->focusPolicy() & Qt::TabFocus) != 0; }

  const void* NativeOf(const IControl* AControl) const override { return AControl ? W(AControl) : nullptr; }
  const void* NativeParentOf(const IControl* AControl) const override { return W(AControl)->parentWidget(); }
  // Searches all levels below the form by object name, but not the form itself; null when nothing
  // matches.
  const void* FindByName(const IForm* AForm, const std::string& AName) const override {
    return W(AForm)->findChild<QWidget*>(QString::fromStdString(AName));
  }
  // inherits also accepts derived classes, so the answer is no proof of one kind alone: a QLabel
  // is a QFrame and passes as a Panel, and a Marquee's bar passes as a Gauge.
  bool IsNativeKind(const IControl* AControl, TKind AKind) const override {
    const QWidget* widget = W(AControl);
    switch (AKind) {
      case TKind::PageControl:
        return widget->inherits("QStackedWidget");
      case TKind::Page:
        // A page has no widget class of its own to go by, so its parent decides.
        return widget->parentWidget() && widget->parentWidget()->inherits("QStackedWidget");
      case TKind::Panel:
        return widget->inherits("QFrame");
      case TKind::Label:
      case TKind::WebLink:
      case TKind::Image:
        return widget->inherits("QLabel");
      case TKind::CheckBox:
        return widget->inherits("QCheckBox");
      case TKind::Button:
        return widget->inherits("QPushButton");
      case TKind::Gauge:
        return widget->inherits("QProgressBar");
      case TKind::Marquee: {
        // A bar without a range is Qt's busy bar.
        const auto* bar = qobject_cast<const QProgressBar*>(widget);
        return bar && bar->minimum() == 0 && bar->maximum() == 0;
      }
      case TKind::Memo:
        return widget->inherits("QPlainTextEdit");
    }
    return false;
  }
  TBounds NativeBoundsOf(const IControl* AControl) const override { return BoundsOf(W(AControl)->geometry()); }
  // Goes round the control's SetBounds, so the control has to notice the change from Qt.
  void MoveNatively(IControl* AControl, const TBounds& ABounds) const override {
    W(AControl)->setGeometry(ABounds.Left, ABounds.Top, ABounds.Width, ABounds.Height);
  }
  TDrawnFont DrawnFontOf(const IControl* AControl) const override {
    QWidget* widget = W(AControl);
    // A style sheet's font reaches the widget when it is polished, which otherwise waits for the
    // first show.
    widget->ensurePolished();
    const QFont font = widget->font();
    // QFontInfo tells which font Qt really found, which may differ from the one asked for. The
    // family returned is the real one, the pixel size the one requested.
    const QFontInfo real(font);
    EXPECT_EQ(real.bold(), font.bold()) << "the weight asked for is the weight drawn";
    return {real.family().toStdString(), font.pixelSize(), QFontMetrics(font).height(), font.bold(), font.underline()};
  }
  bool WrapsNatively(const ILabel* ALabel) const override { return W<QLabel>(ALabel)->wordWrap(); }
  std::string GaugeTextOf(const IGauge* AGauge) const override { return W<QProgressBar>(AGauge)->text().toStdString(); }
  TMemoLook MemoLookOf(const IMemo* AMemo) const override {
    const auto* edit = W<QPlainTextEdit>(AMemo);
    // blockCount counts paragraphs, so a long line that wraps on screen is still one.
    return {edit->document()->blockCount(), edit->isReadOnly(), edit->lineWrapMode() == QPlainTextEdit::WidgetWidth,
            edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn,
            edit->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff};
  }
  TPictureRef SolidPicture(int AWidth, int AHeight) const override {
    QImage source(AWidth, AHeight, QImage::Format_ARGB32);
    source.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!source.save(&buffer, "PNG")) return nullptr;
    // Goes through PNG and the real decoder, so the contract gets the same kind of picture as the
    // program.
    return TQtPictureDecoder().DecodePng(png.toStdString());
  }
  TPixels PixelsOf(const IControl* AControl) const override {
    const QImage image = W(AControl)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    TPixels pixels{image.width(), image.height(), {}};
    // Row by row, so the pixel at x, y is found at y * width + x. The mask drops the alpha byte:
    // 0xffff0000 becomes 0xff0000.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) pixels.Rgb.push_back(image.pixel(x, y) & 0xffffffu);
    return pixels;
  }
  bool ShowsAPicture(const IImage* AImage) const override { return !W<QLabel>(AImage)->pixmap().isNull(); }
  bool HandOver(const IControl* AControl) const override {
    return W(AControl)->cursor().shape() == Qt::PointingHandCursor;
  }
  // The text has to match as well, as several forms may have a hint. Without AForm any parent will
  // do; null when no such window exists.
  static QLabel* HintWindow(const IBalloonHint* AHint, const IForm* AForm = nullptr) {
    // The hint is a child window of its form, found by its name.
    for (QWidget* window : QApplication::allWidgets()) {
      auto* label = qobject_cast<QLabel*>(window);
      if (label && label->objectName() == QStringLiteral("BalloonHint") && label->isWindow() &&
          (!AForm || label->parentWidget() == W(AForm)) && label->text().toStdString() == AHint->Text())
        return label;
    }
    return nullptr;
  }
  bool HintOnScreen(IBalloonHint* AHint) const override {
    const QLabel* window = HintWindow(AHint);
    return window && window->isVisible();
  }
  bool HintBelongsTo(IBalloonHint* AHint, const IForm* AForm) const override {
    return HintWindow(AHint, AForm) != nullptr;
  }
  bool HintPointsBelow(IBalloonHint* AHint, const IControl* AAt) const override {
    const QLabel* window = HintWindow(AHint);
    const QWidget* at = W(AAt);
    // The hint's top-left corner must sit at the middle of the control's lower edge: for a control
    // of 100 by 25 that is 50, 25, taken to screen coordinates.
    return window && window->pos() == at->mapToGlobal(QPoint(at->width() / 2, at->height()));
  }

  // Replaces the presenter, so boxes are described to AAnswer instead of waiting for a user. Run
  // the returned function while AUi still lives, because it refers to it. The cast throws
  // std::bad_cast for a Ui of another backend.
  std::function<void()> AnswerBoxes(IUi& AUi, std::function<bool(const TSeenBox&)> AAnswer) const override {
    auto& ui = dynamic_cast<TQtUi&>(AUi);
    TQtUi::TBoxPresenter previous = ui.SetBoxPresenter([AAnswer](QMessageBox& ABox) {
      TSeenBox seen;
      seen.Text = ABox.text().toStdString();
      seen.Title = ABox.windowTitle().toStdString();
      seen.Question = ABox.icon() == QMessageBox::Question;
      seen.Warning = ABox.icon() == QMessageBox::Warning;
      seen.YesNo = ABox.standardButtons() == (QMessageBox::Yes | QMessageBox::No);
      seen.OkOnly = ABox.standardButtons() == QMessageBox::Ok;
      // A box may have no default button, so that is tested first. The first button is Yes in a
      // Yes/No box and OK otherwise.
      seen.FirstButtonDefault = ABox.defaultButton() && ABox.standardButton(ABox.defaultButton()) ==
                                                            (seen.YesNo ? QMessageBox::Yes : QMessageBox::Ok);
      seen.Owner = ABox.parentWidget();
      // Qt centres a box on its parent.
      seen.CentredOnOwner = ABox.parentWidget() != nullptr;
      const bool yes = AAnswer(seen);
      // AAnswer sees boxes with only OK too, but its answer counts only where there is a choice.
      return seen.OkOnly ? QMessageBox::Ok : yes ? QMessageBox::Yes : QMessageBox::No;
    });
    return [&ui, previous] { ui.SetBoxPresenter(previous); };
  }

  static QWidget* KeyTarget() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : QApplication::activeWindow();
  }
  static Qt::Key QtKey(int AVirtualKey) {
    if (AVirtualKey == VirtualKey::Space) return Qt::Key_Space;
    if (AVirtualKey == VirtualKey::Return) return Qt::Key_Return;
    if (AVirtualKey == VirtualKey::Tab) return Qt::Key_Tab;
    // Windows' codes for letters are the capital letters themselves, and Qt's run in the same
    // order: 'C' is 2 after 'A' and gives Key_A + 2, which is Key_C.
    if (AVirtualKey >= 'A' && AVirtualKey <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (AVirtualKey - 'A'));
    ADD_FAILURE() << "no Qt key for virtual key " << AVirtualKey;
    return Qt::Key_unknown;
  }

  // Runs AProvoke and waits for the report of AMessage; true when AArrived
  // held as it came.
  static bool ProvokeAndWatch(IForm* AForm, std::uint32_t AMessage, const std::function<bool()>& AArrived,
                              const std::function<void()>& AProvoke) {
    const auto previous = AForm->OnWindowMessage;
    bool reported = false, arrived = false;
    // Put in place before AProvoke, because a sent event or an emitted signal can be reported
    // before AProvoke returns.
    AForm->OnWindowMessage = [&](std::uint32_t AReported) {
      if (AReported == AMessage && !reported) {
        reported = true;
        // Judged inside the first report: looked at later, a slow window would have arrived anyway
        // and hidden a report that came too early.
        arrived = AArrived();
      }
      if (previous) previous(AReported);
    };
    AProvoke();
    const bool came = ::WaitUntil([&] { return reported; });
    // Restored on a timeout as well, since the handler refers to locals that end with this call.
    AForm->OnWindowMessage = previous;
    return came && arrived;
  }
};

}  // namespace

std::vector<TUiBackendParam> UiBackends() {
  // Static, so the pointer handed out stays valid until the program ends, however late the cases
  // run.
  static const TQtUiBackend backend;
  return {{&backend}};
}
