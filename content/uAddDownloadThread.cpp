#include "content/uAddDownloadThread.h"

#include <QBuffer>
#include <QByteArray>

#include "content/uAdFragment.h"
#include "transfer/uWinInetRequest.h"

TAddDownloadThread::TAddDownloadThread(QThread* AHandOverThread) : FHandOverThread(AHandOverThread) {}

TAddDownloadThread::~TAddDownloadThread() = default;

std::unique_ptr<TAdd> TAddDownloadThread::TakeAdd() {
  std::lock_guard lock(FAddLock);
  return std::move(FAdd);
}

void TAddDownloadThread::run() {
  const QString stamp = QString::number(AdRequestStamp());
  const QString requestUrl = FDownloadUrl + QStringLiteral("&cb=") + stamp + QStringLiteral("&n=") + stamp;

  QByteArray htmlBytes;
  try {
    QBuffer htmlStream(&htmlBytes);
    htmlStream.open(QIODevice::WriteOnly);
    DownloadToStream(requestUrl, &htmlStream);
  } catch (...) {
    // An unreachable or failing ad server only means one ad fewer.
    return;
  }

  std::unique_ptr<TAdd> add;
  try {
    add = BuildAdd(QString::fromUtf8(htmlBytes));
  } catch (...) {
    add.reset();
  }
  if (!add || FAbandoned.load()) return;

  // The ad lives on in the main thread's list; its buffer must belong there.
  add->PictureData().moveToThread(FHandOverThread);
  std::lock_guard lock(FAddLock);
  FAdd = std::move(add);
}

std::unique_ptr<TAdd> TAddDownloadThread::BuildAdd(const QString& Html) {
  auto add = std::make_unique<TAdd>();
  const TAdFragment fragment = ParseAdFragment(Html);
  add->SetUrl(fragment.Url);
  add->SetViewDummyImgUrl(fragment.ViewDummyImgUrl);
  const QString& pictureUrl = fragment.PictureUrl;

  if (!pictureUrl.isEmpty() && !FAbandoned.load()) DownloadToStream(pictureUrl, &add->PictureData());
  if (add->PictureData().size() == 0) return nullptr;
  add->PictureData().seek(0);
  return add;
}
