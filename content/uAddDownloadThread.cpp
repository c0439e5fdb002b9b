#include "content/uAddDownloadThread.h"

#include <QIODevice>
#include <thread>

#include "content/uAdFragment.h"
#include "platform/Exception.h"
#include "transfer/TQtDeviceStream.h"
#include "transfer/uWinInetRequest.h"

namespace {

// Collects a body and refuses it once it outgrows its cap, so a hostile
// server never gets more than the cap (and one chunk) into memory.
class TCappedSink : public QIODevice {
 public:
  TCappedSink(QByteArray& target, qint64 cap) : FTarget(target), FCap(cap) { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (FTarget.size() + size > FCap) {
      setErrorString(QStringLiteral("The answer is larger than %1 bytes").arg(FCap));
      return -1;
    }
    FTarget.append(data, static_cast<qsizetype>(size));
    return size;
  }

 private:
  QByteArray& FTarget;
  qint64 FCap;
};

}  // namespace

TAddDownloadThread::TAddDownloadThread(const QString& ADownloadUrl) : FDownloadUrl(ADownloadUrl) {}

TAddDownloadThread::~TAddDownloadThread() = default;

std::shared_ptr<TAddDownloadThread> TAddDownloadThread::Start(const QString& ADownloadUrl, QObject* AContext,
                                                              TFinished AFinished) {
  auto fetch = std::make_shared<TAddDownloadThread>(ADownloadUrl);
  fetch->FContext = AContext;
  fetch->FFinished = std::move(AFinished);
  ++sRunning;
  // Detached: at the program's end running fetches are abandoned, not awaited.
  std::thread([fetch]() mutable {
    fetch->Run();
    fetch.reset();
    --sRunning;
  }).detach();
  return fetch;
}

void TAddDownloadThread::Abandon() {
  std::lock_guard lock(FLock);
  FAbandoned = true;
  FContext = nullptr;
  if (FCurrent) FCurrent->InternetCloseHandles();
}

std::unique_ptr<TAdd> TAddDownloadThread::TakeAdd() {
  std::lock_guard lock(FLock);
  if (!FHasAdd) return nullptr;
  FHasAdd = false;
  // Built here, on the main thread, so the ad's buffer belongs to it.
  auto add = std::make_unique<TAdd>();
  add->SetUrl(FUrl);
  add->SetViewDummyImgUrl(FViewDummyImgUrl);
  add->PictureData().write(FPicture);
  add->PictureData().seek(0);
  FPicture.clear();
  return add;
}

bool TAddDownloadThread::Fetch(const QString& Url, QByteArray& Out, qint64 Cap) {
  THttpRequest request;
  TCappedSink sink(Out, Cap);
  TQtDeviceStream stream(sink);
  request.SetFileStream(&stream);
  request.SetAbortFlag(&FAbandoned);
  {
    std::lock_guard lock(FLock);
    if (FAbandoned) return false;
    FCurrent = &request;
  }
  bool ok = false;
  try {
    std::string unused;
    request.PerformRequest(Url.toStdString(), std::string(), false, unused);
    ok = true;
  } catch (...) {
    // An unreachable, failing or oversized answer only means one ad fewer.
  }
  std::lock_guard lock(FLock);
  FCurrent = nullptr;
  return ok && !FAbandoned;
}

void TAddDownloadThread::Run() {
  const QString stamp = QString::number(AdRequestStamp());
  const QString requestUrl = FDownloadUrl + QStringLiteral("&cb=") + stamp + QStringLiteral("&n=") + stamp;

  QByteArray html, picture;
  TAdFragment fragment;
  bool found = false;
  try {
    if (Fetch(requestUrl, html, kAdFragmentCap)) {
      fragment = ParseAdFragment(html.toStdString());
      found = !fragment.PictureUrl.empty() &&
              Fetch(QString::fromStdString(fragment.PictureUrl), picture, kAdPictureCap) && !picture.isEmpty();
    }
  } catch (...) {
    found = false;
  }

  std::lock_guard lock(FLock);
  if (FAbandoned || !FContext) return;
  if (found) {
    FHasAdd = true;
    FUrl = QString::fromStdString(fragment.Url);
    FViewDummyImgUrl = QString::fromStdString(fragment.ViewDummyImgUrl);
    FPicture = std::move(picture);
  }
  // Posted under the lock: Abandon, which the downloader calls before it
  // goes, cannot slip in between the check and the post.
  QMetaObject::invokeMethod(
      FContext, [self = shared_from_this(), finished = FFinished] { finished(self); }, Qt::QueuedConnection);
}
