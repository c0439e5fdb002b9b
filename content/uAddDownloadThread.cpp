#include "content/uAddDownloadThread.h"

#include <QBuffer>
#include <QByteArray>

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
  add->SetUrl(ExtractBetween(Html, QStringLiteral("<a href='"), QStringLiteral("'")));
  const QString pictureUrl = ExtractBetween(Html, QStringLiteral("<img src='"), QStringLiteral("'"));
  const QString rest = pictureUrl.isEmpty() ? Html : Html.mid(Html.indexOf(pictureUrl) + pictureUrl.size());
  add->SetViewDummyImgUrl(
      ExtractBetween(rest, QStringLiteral("<img src='"), QStringLiteral("'")).remove(QStringLiteral("amp;")));

  if (!pictureUrl.isEmpty() && !FAbandoned.load()) DownloadToStream(pictureUrl, &add->PictureData());
  if (add->PictureData().size() == 0) return nullptr;
  add->PictureData().seek(0);
  return add;
}
