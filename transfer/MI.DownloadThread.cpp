#include "transfer/MI.DownloadThread.h"

#include <unistd.h>

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <condition_variable>

#include "analytics/uAnalyticsTracker.h"
#include "platform/Exception.h"
#include "platform/TempFiles.h"
#include "platform/posix/PosixFiles.h"
#include "transfer/TCancelButton.h"
#include "transfer/TQtDeviceStream.h"

namespace {

std::uint32_t SteadyTick() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsClickRelease(const QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease)
    return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // A held key repeats presses, not releases, on the platform this mirrors.
    if (key->isAutoRepeat()) return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
  }
  return false;
}

struct HandOffState {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  std::exception_ptr Error;

  void Finish(std::exception_ptr error = nullptr) {
    std::lock_guard lock(Lock);
    if (Finished) return;
    Finished = true;
    Error = std::move(error);
    Done.notify_all();
  }
};

// Releases the waiting worker should the posted call be dropped unrun (its
// receiver or the event loop gone); a call that ran has released it already.
struct HandOffGuard {
  explicit HandOffGuard(std::shared_ptr<HandOffState> state) : State(std::move(state)) {}
  HandOffGuard(const HandOffGuard&) = delete;
  HandOffGuard& operator=(const HandOffGuard&) = delete;
  ~HandOffGuard() { State->Finish(); }
  std::shared_ptr<HandOffState> State;
};

}  // namespace

// Watches one button for the release that ends a click. The button's own
// handling runs first (its click asks the user and stores the answer), then
// the answer is read: the filter stands in for a replaced window procedure.
class TCancelHook : public QObject {
 public:
  TCancelHook(TDownloadThread* owner, QWidget* button) : FOwner(owner), FButton(button) {
    FButton->installEventFilter(this);
  }
  ~TCancelHook() override { Unhook(); }

  void Unhook() {
    if (FButton) FButton->removeEventFilter(this);
    FButton = nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != FButton || !IsClickRelease(event)) return false;
    const QPointer<TCancelHook> self(this);
    const QPointer<QWidget> button(FButton);
    static_cast<QObject*>(button.data())->event(event);
    // The click may have run a modal question, during which the download
    // could have ended and released this hook, or the button gone.
    if (!self || !button) return true;
    if (FOwner->isInterruptionRequested() || FOwner->FEnded) return true;
    const auto* cancel = qobject_cast<TCancelButton*>(button.data());
    if (!cancel || !cancel->CancelConfirmed()) return true;
    try {
      FOwner->CancelFromButton(button);
    } catch (const Exception& e) {
      GetAnalyticsTracker()->SendException(e.ClassName());
    }
    return true;
  }

 private:
  TDownloadThread* FOwner;
  QPointer<QWidget> FButton;
};

TDownloadThread::TDownloadThread(const QString& AUrl, const QString& AFileName)
    : FUrl(AUrl), FFileName(AFileName), FTick(&SteadyTick) {
  // Queued: finished is emitted on the worker thread, the clean-up belongs to
  // the UI thread this object lives in.
  connect(this, &QThread::finished, this, &TDownloadThread::OnThreadEnded, Qt::QueuedConnection);
}

TDownloadThread::~TDownloadThread() {
  UnhookButtons();
  // finished has been delivered, but the thread may still be leaving; it
  // waits on nothing of ours any more.
  wait();
}

TDownloadThread* TDownloadThread::SetOnErrorCallback(TNotifyEvent callback) {
  FOnErrorCallback = std::move(callback);
  return this;
}

TDownloadThread* TDownloadThread::SetOnResumeCallback(TNotifyEvent callback) {
  FOnResumeCallback = std::move(callback);
  return this;
}

TDownloadThread* TDownloadThread::SetProgressCallback(TOnProgressEvent callback) {
  FProgressCallback = std::move(callback);
  return this;
}

TDownloadThread* TDownloadThread::SetCancelBtn(QWidget* button) {
  FCancelBtn = button;
  FCancelBtnHook.reset();
  if (button) FCancelBtnHook = std::make_unique<TCancelHook>(this, button);
  return this;
}

TDownloadThread* TDownloadThread::SetCancelMarqBtn(QWidget* button) {
  FCancelMarqBtn = button;
  FCancelMarqBtnHook.reset();
  if (button) FCancelMarqBtnHook = std::make_unique<TCancelHook>(this, button);
  return this;
}

TDownloadThread* TDownloadThread::SetErrorStr(QString* errorStr) {
  std::lock_guard lock(FLock);
  FErrorStr = errorStr;
  return this;
}

TDownloadThread* TDownloadThread::SetProgressInterval(std::uint32_t milliseconds) {
  FProgressInterval = milliseconds;
  return this;
}

TDownloadThread* TDownloadThread::SetRetryPauses(TRetryPauses pauses) {
  FRetryPauses = pauses;
  return this;
}

TDownloadThread* TDownloadThread::SetTickSource(std::function<std::uint32_t()> tick) {
  FTick = tick ? std::move(tick) : std::function<std::uint32_t()>(&SteadyTick);
  return this;
}

bool TDownloadThread::ShouldForward(std::uint32_t last, std::uint32_t now, std::uint32_t interval) {
  // The difference, not a sum, so that a tick that wraps past zero neither
  // holds reports back for weeks nor lets them through early.
  return last == 0 || static_cast<std::uint32_t>(now - last) >= interval;
}

void TDownloadThread::Kill(bool AIsNeedDeleteFile) {
  Q_ASSERT(QThread::currentThread() == thread());
  FIsKilled = true;
  requestInterruption();
  WakePause();
  std::lock_guard lock(FLock);
  // The worker still holds the file open and closes it itself; removing the
  // name is enough for nothing to be left behind.
  if (AIsNeedDeleteFile) DeleteTargetFile();
  if (FHttpRequest) FHttpRequest->InternetCloseHandles();
}

void TDownloadThread::WakePause() {
  // Taking the lock orders the flags raised before it with the pause's check.
  { std::lock_guard lock(FPauseLock); }
  FPauseWake.notify_all();
}

void TDownloadThread::PauseBeforeNextAttempt() {
  const int pause = RetryPauseMs(FRetryPauses, FFailuresWithoutProgress);
  std::unique_lock lock(FPauseLock);
  FPauseWake.wait_for(lock, std::chrono::milliseconds(pause),
                      [this] { return FIsKilled.load() || isInterruptionRequested(); });
}

void TDownloadThread::CancelFromButton(QWidget* button) {
  FIsKilled = true;
  if (button == FCancelBtn && FCancelBtnHook) FCancelBtnHook->Unhook();
  if (button == FCancelMarqBtn && FCancelMarqBtnHook) FCancelMarqBtnHook->Unhook();
  {
    std::lock_guard lock(FLock);
    if (FHttpRequest) FHttpRequest->InternetCloseHandles();
  }
  requestInterruption();
  WakePause();
}

void TDownloadThread::UnhookButtons() {
  if (FCancelBtnHook) FCancelBtnHook->Unhook();
  if (FCancelMarqBtnHook) FCancelMarqBtnHook->Unhook();
}

void TDownloadThread::DeleteTargetFile() { DeleteFileIfExists(FFileName.toStdString()); }

void TDownloadThread::HandOff(const std::function<void()>& fn) {
  auto state = std::make_shared<HandOffState>();
  {
    auto guard = std::make_shared<HandOffGuard>(state);
    QMetaObject::invokeMethod(
        this,
        [guard, &fn] {
          // Finishing here, not when the call object goes, orders everything
          // fn did before the worker goes on.
          try {
            fn();
          } catch (...) {
            guard->State->Finish(std::current_exception());
            return;
          }
          guard->State->Finish();
        },
        Qt::QueuedConnection);
  }
  std::unique_lock lock(state->Lock);
  state->Done.wait(lock, [&] { return state->Finished; });
  if (state->Error) std::rethrow_exception(state->Error);
}

void TDownloadThread::DoErrorCallback() {
  HandOff([this] {
    if (!FIsKilled && FOnErrorCallback) FOnErrorCallback(this);
  });
}

void TDownloadThread::NoteReceived(std::int64_t received) {
  if (!IsRealProgress(received, FBestReceived)) return;
  FBestReceived = received;
  FAdvanced = true;
  FFailuresWithoutProgress = 0;
}

void TDownloadThread::DoResumeCallbackOnProgress() {
  if (!FAdvanced) return;
  FAdvanced = false;
  HandOff([this] {
    if (!FIsKilled && FOnResumeCallback) FOnResumeCallback(this);
  });
}

void TDownloadThread::HandleRequestProgress(TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
  if (!FProgressCallback) return;
  const std::uint32_t tick = FTick();
  if (!ShouldForward(FLastTickCount, tick, FProgressInterval)) return;
  FLastTickCount = tick;
  FTotalSize = TotalSize;
  FReadedSize = Readed;
  const std::int32_t total = FTotalSize, readed = FReadedSize;
  // Only real progress restarts the retry window: an attempt that merely
  // repeats what an earlier one already received keeps it running.
  DoResumeCallbackOnProgress();
  HandOff([this, Sender, total, readed] {
    if (!FIsKilled && FProgressCallback) FProgressCallback(Sender, total, readed);
  });
}

void TDownloadThread::RecordFailure(const QString& message, const QString& tag) {
  std::lock_guard lock(FLock);
  if (FErrorStr) *FErrorStr = message;
  FExceptionClass = tag;
}

void TDownloadThread::ReportFailure(const QString& message, const QString& tag) {
  RecordFailure(message, tag);
  // Progress made since the last forwarded report still counts, then the
  // failure opens a fresh window.
  if (FProgressCallback) DoResumeCallbackOnProgress();
  ++FFailuresWithoutProgress;
  DoErrorCallback();
}

void TDownloadThread::run() {
  try {
    RunAttempts();
  } catch (const std::exception& e) {
    // Only the target file that cannot be made, or a failure outside our
    // hierarchy, gets here: the download ends with its text and tag.
    if (!FIsKilled) {
      const auto* own = dynamic_cast<const Exception*>(&e);
      RecordFailure(own ? QString::fromStdString(own->Message()) : QString::fromLocal8Bit(e.what()),
                    QString::fromStdString(ExceptionClassName(e)));
    }
  } catch (...) {
    // Whatever was thrown, the thread must end normally so its end is seen.
    if (!FIsKilled) RecordFailure(QStringLiteral("Unknown failure"), QStringLiteral("Exception"));
  }
  std::lock_guard lock(FLock);
  FHttpRequest.reset();
  FSink.reset();
  FFileStream.reset();
}

void TDownloadThread::RunAttempts() {
  while (!isInterruptionRequested()) {
    THttpRequest* request = nullptr;
    {
      std::lock_guard lock(FLock);
      if (FIsKilled) return;
      DeleteTargetFile();
      FHttpRequest.reset();
      FSink.reset();
      FFileStream.reset();
      const int fd = CreateExclusiveFile(FFileName.toStdString());
      if (fd < 0) {
        const int error = errno;
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(FFileName, QString::fromStdString(SysErrorMessage(error)))
                                .toStdString());
      }
      FFileStream = std::make_unique<QFile>();
      // Unbuffered: every chunk reaches the file at once, so a full disk fails
      // the attempt at the chunk that did not fit.
      if (!FFileStream->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        close(fd);
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, FFileStream->errorString()).toStdString());
      }
      FHttpRequest = std::make_unique<THttpRequest>();
      FSink = std::make_unique<TQtDeviceStream>(*FFileStream);
      FHttpRequest->SetFileStream(FSink.get());
      THttpRequest* counted = FHttpRequest.get();
      FHttpRequest->SetProgressProc([this, counted](TObject* Sender, std::int32_t TotalSize, std::int32_t Readed) {
        NoteReceived(counted->FBytesReaded);
        HandleRequestProgress(Sender, TotalSize, Readed);
      });
      FHttpRequest->SetAbortFlag(&FIsKilled);
      request = FHttpRequest.get();
    }

    try {
      std::string unused;
      request->Post(FUrl.toStdString(), std::string(), unused);
      FLastTickCount = 0;
      if (!request->WasError()) {
        {
          std::lock_guard lock(FLock);
          if (FErrorStr) FErrorStr->clear();
          FExceptionClass.clear();
        }
        const TProgressValues final = ScaleProgress(request->FTotalSize, request->FTotalSize);
        HandleRequestProgress(request, final.Total, final.Readed);
        return;
      }
      if (!FIsKilled)
        ReportFailure(QString::fromStdString(request->ErrorMessage()), QString::fromStdString(request->ExceptionStr()));
    } catch (const Exception& e) {
      if (!FIsKilled) {
        const QString message = QString::fromStdString(request->ErrorMessage());
        ReportFailure(message.isEmpty() ? QString::fromStdString(e.Message()) : message,
                      QString::fromStdString(e.ClassName()));
      }
    }
    // A failing server is not asked again at once: a whole shop floor
    // retrying in a tight loop would flood it.
    if (!FIsKilled && !isInterruptionRequested()) PauseBeforeNextAttempt();
  }
}

void TDownloadThread::OnThreadEnded() {
  QString leftover;
  {
    // Taking the lock orders everything the worker wrote before these reads.
    std::lock_guard lock(FLock);
    if (!FIsKilled) leftover = FExceptionClass;
  }
  // StartDownload waits for Ended: nothing raised on the way may skip it.
  // A report that fails is lost; analytics never decides a download's end.
  try {
    if (!leftover.isEmpty()) GetAnalyticsTracker()->SendException(leftover.toStdString());
  } catch (...) {
  }
  UnhookButtons();
  FEnded = true;
  emit Ended();
  deleteLater();
}
