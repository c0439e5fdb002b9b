#include "content/uAddDownloadThread.h"

#include <thread>

#include "content/uAdFragment.h"
#include "content/uAddsDownloader.h"
#include "platform/Exception.h"
#include "platform/MessageLoop.h"
#include "transfer/uWinInetRequest.h"

namespace {

// Collects a body and refuses it once it outgrows its cap, so a hostile
// server never gets more than the cap (and one chunk) into memory.
class TCappedSink final : public TStream {
 public:
  TCappedSink(std::string& target, std::size_t cap) : FTarget(target), FCap(cap) {}
  std::size_t Read(void*, std::size_t) override { throw EReadError("The answer cannot be read back"); }
  void Write(const void* data, std::size_t size) override {
    if (size > FCap - FTarget.size()) throw EWriteError("The answer is larger than " + std::to_string(FCap) + " bytes");
    FTarget.append(static_cast<const char*>(data), size);
  }
  using TStream::Write;
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return static_cast<std::int64_t>(FTarget.size()); }
  std::int64_t Size() override { return static_cast<std::int64_t>(FTarget.size()); }

 private:
  std::string& FTarget;
  const std::size_t FCap;
};

}  // namespace

TAddDownloadThread::TAddDownloadThread(std::string ADownloadUrl) : FDownloadUrl(std::move(ADownloadUrl)) {}

TAddDownloadThread::~TAddDownloadThread() = default;

std::shared_ptr<TAddDownloadThread> TAddDownloadThread::Start(const std::string& ADownloadUrl, TFinished AFinished) {
  auto fetch = std::make_shared<TAddDownloadThread>(ADownloadUrl);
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
  FFinished = nullptr;  // lets go of the downloader it would call
  if (FCurrent) FCurrent->InternetCloseHandles();
}

std::unique_ptr<TAdd> TAddDownloadThread::TakeAdd() {
  std::lock_guard lock(FLock);
  return std::move(FAdd);
}

bool TAddDownloadThread::Fetch(const std::string& Url, std::string& Out, std::size_t Cap) {
  THttpRequest request;
  TCappedSink sink(Out, Cap);
  request.SetFileStream(&sink);
  request.SetAbortFlag(&FAbandoned);
  {
    std::lock_guard lock(FLock);
    if (FAbandoned) return false;
    FCurrent = &request;
  }
  bool ok = false;
  try {
    std::string unused;
    request.PerformRequest(Url, std::string(), false, unused);
    ok = true;
  } catch (...) {
    // An unreachable, failing or oversized answer only means one ad fewer.
  }
  std::lock_guard lock(FLock);
  FCurrent = nullptr;
  return ok && !FAbandoned;
}

void TAddDownloadThread::Run() {
  const std::string stamp = std::to_string(AdRequestStamp(CurrentLocalTime()));
  const std::string requestUrl = FDownloadUrl + "&cb=" + stamp + "&n=" + stamp;

  std::unique_ptr<TAdd> add;
  try {
    std::string html, picture;
    if (Fetch(requestUrl, html, kAdFragmentCap)) {
      TAdFragment fragment = ParseAdFragment(html);
      if (!fragment.PictureUrl.empty() && Fetch(fragment.PictureUrl, picture, kAdPictureCap) && !picture.empty()) {
        add = std::make_unique<TAdd>();
        add->SetUrl(std::move(fragment.Url));
        add->SetViewDummyImgUrl(std::move(fragment.ViewDummyImgUrl));
        add->SetPictureData(std::move(picture));
      }
    }
  } catch (...) {
    add.reset();
  }

  std::lock_guard lock(FLock);
  if (FAbandoned) return;
  FAdd = std::move(add);
  // Posted under the lock: Abandon, which the downloader calls before it
  // goes, cannot slip in between the check and the post.
  try {
    MessageLoop().Post([self = shared_from_this()] { self->HandOver(); });
  } catch (...) {
    // No loop to hand over to: the program is ending and the ad with it.
  }
}

void TAddDownloadThread::HandOver() {
  TFinished finished;
  {
    std::lock_guard lock(FLock);
    // Abandoned after the post: the downloader may be gone.
    if (FAbandoned || !FFinished) return;
    finished = FFinished;
  }
  finished(shared_from_this());
}
