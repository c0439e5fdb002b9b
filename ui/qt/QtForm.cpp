/*
 * A form drives its TFormWindow and hears back from it through calls such as CloseQuery,
 * WindowHidden and WindowPainted, which run the form's handlers or end a modal run. Show places
 * the window once, then corrects its size and centring when the frame is known. ShowModal runs a
 * local event loop around Show; WindowHidden ends that loop, and FModalResult carries the answer
 * out. Controls are made on a parent's widget and owned by the form.
 */
#include "ui/qt/QtForm.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>

#include "platform/Exception.h"
#include "ui/EventHandler.h"
#include "ui/qt/FormWindow.h"
#include "ui/qt/QtAlignLayout.h"
#include "ui/qt/QtButton.h"
#include "ui/qt/QtCheckBox.h"
#include "ui/qt/QtGauge.h"
#include "ui/qt/QtImage.h"
#include "ui/qt/QtLabel.h"
#include "ui/qt/QtMarquee.h"
#include "ui/qt/QtMemo.h"
#include "ui/qt/QtPageControl.h"
#include "ui/qt/QtPanel.h"
#include "ui/qt/QtPlacement.h"
#include "ui/qt/QtStyleSheet.h"
#include "ui/qt/QtUi.h"
#include "ui/qt/QtWebLink.h"

TQtForm::TQtForm(const std::string& AName, TQtUi* AUi) : TQtControl(TQtPlace{this, nullptr, nullptr}), FUi(AUi) {
  // The window comes first: Attach needs it, the hint's label takes it as parent, and SetFont does
  // not reach a widget before Attach.
  FWindow = std::make_unique<TFormWindow>(*this);
  FCore.Attach(FWindow.get(), AName);
  FHint = std::make_unique<TQtBalloonHint>(FWindow.get());
  TQtStyleSheet::AddWindow(FWindow.get());
  SetFont(TFontSpec{});
}

TQtForm::~TQtForm() {
  // The user interface must not keep a pointer to a main form that is going away.
  if (FUi && FUi->MainForm() == this) FUi->SetMainForm(nullptr);
  FHint.reset();
  // Deleting the window deletes its child widgets. The control objects in FControls go only after
  // this body, when the widget pointers in their cores are already null.
  FWindow.reset();
  TQtStyleSheet::Refresh();
}

std::string TQtForm::Caption() const { return FWindow->windowTitle().toStdString(); }

void TQtForm::SetCaption(const std::string& ACaption) { FWindow->setWindowTitle(QString::fromStdString(ACaption)); }

int TQtForm::ClientWidth() const { return FWindow->width(); }

int TQtForm::ClientHeight() const { return FWindow->height(); }

void TQtForm::SetClientSize(int AWidth, int AHeight) {
  // A fixed size is an equal minimum and maximum, which a plain resize could not get past.
  if (FResizable)
    FWindow->resize(AWidth, AHeight);
  else
    FWindow->setFixedSize(AWidth, AHeight);
  TQtAlignLayout::RealignChildrenOf(FWindow.get());
}

void TQtForm::SetOuterSize(int AWidth, int AHeight) {
  FOuterSize = QSize(AWidth, AHeight);
  ApplyOuterSize();
}

void TQtForm::ApplyOuterSize() {
  if (FOuterSize.isEmpty()) return;
  // Before the first show there is no frame, and the client area stands for
  // the window until then.
  const QSize frame = FWindow->frameGeometry().size() - FWindow->size();
  // The limit applies to the whole window, before the frame is taken off: 800 x 600 with a frame
  // of 16 x 39 leaves a client area of 784 x 561.
  QSize outer = FOuterSize;
  if (const QScreen* screen = FWindow->screen()) outer = outer.boundedTo(screen->availableGeometry().size());
  const QSize client = outer - frame;
  SetClientSize(client.width(), client.height());
}

void TQtForm::SetResizable(bool AResizable) {
  FResizable = AResizable;
  if (AResizable) {
    // Lifts the limits that setFixedSize left; without this the window would keep its size.
    FWindow->setMinimumSize(0, 0);
    FWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    FWindow->setFixedSize(FWindow->size());
  }
}

void TQtForm::SetBorderIcons(bool ASystemMenu, bool AMinimize, bool AMaximize) {
  // With CustomizeWindowHint Qt adds no title bar buttons by default, so just those asked for
  // below appear.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  // On Windows the close box comes with the system menu.
  if (ASystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (AMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (AMaximize) flags |= Qt::WindowMaximizeButtonHint;
  // New flags take the window off the screen.
  const bool visible = FWindow->isVisible();
  FWindow->setWindowFlags(flags);
  if (visible) FWindow->show();
}

void TQtForm::SetColorBtnFace() {
  QPalette palette = FWindow->palette();
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  FWindow->setPalette(palette);
  FWindow->setAutoFillBackground(true);
}

void TQtForm::ApplySkin(const std::string& ASkin) { TQtStyleSheet::SetSkin(QString::fromUtf8(ASkin)); }

bool TQtForm::PlaceOnFirstShow() {
  // Places the window once; later shows leave it where it is.
  if (std::exchange(FShownOnce, true)) return false;
  if (FPosition == TFormPosition::poMainFormCenter) {
    QWidget* main = FUi ? QtWidgetOf(FUi->MainForm()) : nullptr;
    if (main && main != FWindow.get() && main->isVisible()) {
      CentreOnWindow(*FWindow, *main);
      // The window has its place already, so Show must not move it to the centre of the screen.
      return false;
    }
  }
  // Without a main form on screen a form centres on the screen.
  if (FPosition == TFormPosition::poDesigned) return false;
  CentreOnScreen(*FWindow);
  return true;
}

void TQtForm::Show() {
  // Read before PlaceOnFirstShow, which sets the flag.
  const bool firstShow = !FShownOnce;
  const bool onScreenCentre = PlaceOnFirstShow();
  FWindow->show();
  // Shown, the window has its frame, which the outer size includes.
  if (firstShow && !FOuterSize.isEmpty()) {
    ApplyOuterSize();
    if (!onScreenCentre && FPosition == TFormPosition::poMainFormCenter) {
      // The first centring used the size from before the frame was known, so the flag is cleared
      // to let the placement run once more with the final size.
      FShownOnce = false;
      PlaceOnFirstShow();
    }
  }
  // Shown, the window has its frame, which belongs in the centre too.
  if (onScreenCentre) CentreOnScreen(*FWindow);
  FWindow->raise();
}

void TQtForm::Hide() { FWindow->hide(); }

void TQtForm::Close() { FWindow->close(); }

TModalResult TQtForm::ShowModal() {
  if (FWindow->isVisible()) throw EInvalidOperation("A window on screen cannot become modal");
  FModalResult = TModalResult::mrNone;
  // Qt applies a change of modality only when the window is next shown, so it is set before Show.
  FWindow->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  FModalLoop = &loop;
  Show();
  // If the window was closed again during Show, WindowHidden has already called exit on a loop
  // that was not running. Entering the loop now would wait for an end that has passed.
  if (FWindow->isVisible()) loop.exec(QEventLoop::DialogExec);
  // The loop lives on this stack frame, so the pointer goes before the window is hidden; a
  // WindowHidden call from here on returns at once.
  FModalLoop = nullptr;
  FWindow->hide();
  FWindow->setWindowModality(Qt::NonModal);
  return FModalResult;
}

void TQtForm::SetModalResult(TModalResult AResult) {
  // Stored before the close, so that WindowHidden finds a result and does not make it mrCancel.
  // Outside a modal run, or for mrNone, storing it is all that happens.
  FModalResult = AResult;
  if (!FModalLoop || AResult == TModalResult::mrNone) return;
  FWindow->close();
  // The close was refused: the modal run goes on.
  if (FWindow->isVisible()) FModalResult = TModalResult::mrNone;
}

bool TQtForm::CloseQuery() {
  if (!OnCloseQuery) return true;
  // Starts as a refusal: if RunEventHandler returns without the handler having finished, the form
  // stays open.
  bool agreed = false;
  RunEventHandler([this, &agreed] { agreed = OnCloseQuery(); });
  return agreed;
}

void TQtForm::WindowMessage(std::uint32_t AMessage) {
  if (OnWindowMessage) RunEventHandler([this, AMessage] { OnWindowMessage(AMessage); });
}

void TQtForm::WindowHidden() {
  if (!FModalLoop) return;
  // The close box or Close() ends a modal run as a cancel.
  if (FModalResult == TModalResult::mrNone) FModalResult = TModalResult::mrCancel;
  FModalLoop->exit();
}

void TQtForm::WindowPainted() {
  if (!OnFirstPaint) return;
  // The children paint in the same pass right after the window, and the pass
  // ends with the flush: a queued call comes after both. The window as
  // context drops the call if the form goes first.
  QMetaObject::invokeMethod(
      FWindow.get(),
      [this] {
        // Checked again, as the handler may have been cleared while the call was queued.
        if (OnFirstPaint) RunEventHandler([this] { OnFirstPaint(); });
      },
      Qt::QueuedConnection);
}

TQtPlace TQtForm::PlaceOn(IControl* AParent) {
  QWidget* parentWidget = QtWidgetOf(AParent);
  // A null parent, or one without a widget of this backend, means the form itself. Both values
  // change together, so that the control inherits its font from the same parent it sits on.
  if (!parentWidget) {
    AParent = this;
    parentWidget = FWindow.get();
  }
  return TQtPlace{this, AParent, parentWidget};
}

// Like the other Create methods, this hands the new control to the form, and the pointer returned
// is good for as long as the form lives.
IPageControl* TQtForm::CreatePageControl(IControl* AParent, const std::string& AName) {
  return Create<TQtPageControl>(AParent, AName);
}
ILabel* TQtForm::CreateLabel(IControl* AParent, const std::string& AName) { return Create<TQtLabel>(AParent, AName); }
IWebLink* TQtForm::CreateWebLink(IControl* AParent, const std::string& AName) {
  return Create<TQtWebLink>(AParent, AName);
}
IImage* TQtForm::CreateImage(IControl* AParent, const std::string& AName) { return Create<TQtImage>(AParent, AName); }
ICheckBox* TQtForm::CreateCheckBox(IControl* AParent, const std::string& AName) {
  return Create<TQtCheckBox>(AParent, AName);
}
IButton* TQtForm::CreateButton(IControl* AParent, const std::string& AName) {
  return Create<TQtButton>(AParent, AName);
}
IGauge* TQtForm::CreateGauge(IControl* AParent, const std::string& AName) { return Create<TQtGauge>(AParent, AName); }
IMarquee* TQtForm::CreateMarquee(IControl* AParent, const std::string& AName) {
  return Create<TQtMarquee>(AParent, AName);
}
IMemo* TQtForm::CreateMemo(IControl* AParent, const std::string& AName) { return Create<TQtMemo>(AParent, AName); }
IPanel* TQtForm::CreatePanel(IControl* AParent, const std::string& AName) { return Create<TQtPanel>(AParent, AName); }
