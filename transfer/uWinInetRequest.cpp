#include "transfer/uWinInetRequest.h"

#include <curl/curl.h>

#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>

#include "ProductSettings.h"
#include "transfer/uCurlErrorMap.h"
#include "transfer/uCurlUrl.h"
#include "transfer/uHostResolver.h"
#include "transfer/uRequestTarget.h"
#include "transfer/uTextBytes.h"
#include "transfer/uTransferRules.h"

namespace {

constexpr std::size_t kReadChunk = 16384;
// What one receive from the socket may take. The chunks handed on stay
// kReadChunk; a larger receive only saves a poll and a receive per chunk,
// which were most of the request's own cost next to writing the file.
constexpr long kReceiveBuffer = 512 * 1024;
// Every abort also wakes the wait it ends; the poll only bounds how late a
// caller's own flag, raised without one, is seen.
constexpr int kPollMilliseconds = 250;
const char* const kContentTypeLine = "Content-Type: application/x-www-form-urlencoded";
const char* const kAcceptLine = "Accept: text/html, */*";

void EnsureCurlInitialised() {
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

std::mutex& PromptLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<ICredentialsPrompt>& PromptSlot() {
  static std::shared_ptr<ICredentialsPrompt> prompt;
  return prompt;
}
std::shared_ptr<ICredentialsPrompt> CurrentPrompt() {
  std::lock_guard lock(PromptLock());
  return PromptSlot();
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void SetCredentialsPrompt(std::shared_ptr<ICredentialsPrompt> prompt) {
  std::lock_guard lock(PromptLock());
  PromptSlot() = std::move(prompt);
}

// The live transfer of a run and the callbacks libcurl calls during it. Only
// Lock/Multi/Lookup/Closed are touched from other threads (to abort the run).
struct THttpRequest::Handles {
  std::mutex Lock;
  CURLM* Multi = nullptr;                  // registered only while a run drives it
  std::shared_ptr<TPendingLookup> Lookup;  // registered only while a run waits for it
  std::atomic<bool> Closed{false};

  // Per run, on the run's thread only.
  THttpRequest* Owner = nullptr;
  CURL* Easy = nullptr;
  QByteArray* Buffer = nullptr;  // buffer mode target
  int Status = 0;
  QString StatusText;
  bool LocationSeen = false;
  QByteArray ProxyChallenge;   // the proxy's last Proxy-Authenticate, kept for the run
  QByteArray ServerChallenge;  // the current response's WWW-Authenticate
  bool BodyStarted = false;
  bool RefusedStatus = false;  // ended on purpose at a final status other than 200
  bool UserHeld = false, ProxyUserHeld = false;
  bool Connected = false;
  std::int64_t LastByteMs = 0;
  std::exception_ptr Pending;  // raised inside a callback, rethrown after the transfer

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* handles = static_cast<Handles*>(self);
    const size_t length = size * count;
    handles->LastByteMs = NowMs();
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(length)).trimmed();
    // Each status line starts a new response (redirect, 100-continue, auth
    // round, a proxy's answer to CONNECT); the final one decides.
    if (line.startsWith("HTTP/")) {
      const QList<QByteArray> parts = line.split(' ');
      handles->Status = parts.size() > 1 ? parts[1].toInt() : 0;
      const qsizetype reason = parts.size() > 2 ? line.indexOf(' ', line.indexOf(' ') + 1) : -1;
      handles->StatusText = reason < 0 ? QString() : QString::fromLatin1(line.mid(reason + 1).trimmed());
      handles->LocationSeen = false;
      handles->ServerChallenge.clear();
      handles->BodyStarted = false;
    } else if (const QByteArray lower = line.toLower(); lower.startsWith("location:")) {
      handles->LocationSeen = true;
    } else if (lower.startsWith("proxy-authenticate:")) {
      handles->ProxyChallenge = line.mid(19).trimmed();
    } else if (lower.startsWith("www-authenticate:")) {
      handles->ServerChallenge = line.mid(17).trimmed();
    } else if (line.isEmpty() && handles->Status != 0) {
      const int status = handles->Status;
      const bool held = status == 407 ? handles->ProxyUserHeld : handles->UserHeld;
      // A refused response must not hold the run for a body nobody keeps.
      if (EndsAtHeaders(status, handles->LocationSeen, held)) {
        handles->RefusedStatus = true;
        return 0;
      }
    }
    return length;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* handles = static_cast<Handles*>(self);
    const size_t length = size * count;
    handles->LastByteMs = NowMs();
    if (handles->Owner->AbortRequested()) return CURL_WRITEFUNC_ERROR;
    // The transfer skips the bodies of answers it acts on itself, so any other
    // body is that of the final response.
    if (handles->Status != 200) {
      handles->RefusedStatus = true;
      return CURL_WRITEFUNC_ERROR;
    }
    try {
      handles->BeginBody();
      handles->Owner->DeliverChunk(data, length);
    } catch (...) {
      handles->Pending = std::current_exception();
      return CURL_WRITEFUNC_ERROR;
    }
    return length;
  }

  static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Handles*>(self)->Owner->AbortRequested() ? 1 : 0;
  }

  // A connection is ready and the request about to go: from here the stall
  // rule counts.
  static int OnConnected(void* self, char*, char*, int, int) {
    auto* handles = static_cast<Handles*>(self);
    handles->Connected = true;
    handles->LastByteMs = NowMs();
    return CURL_PREREQFUNC_OK;
  }

  void BeginBody() {
    if (BodyStarted) return;
    BodyStarted = true;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK) announced = -1;
    THttpRequest& request = *Owner;
    request.FBytesReaded = 0;
    request.FTotalSize = announced < 0 ? -1 : static_cast<std::int64_t>(announced);
  }
};

THttpRequest::THttpRequest() : FHandles(std::make_unique<Handles>()) {}

THttpRequest::~THttpRequest() { InternetCloseHandles(); }

void THttpRequest::InternetCloseHandles() {
  std::lock_guard lock(FHandles->Lock);
  if (!FHandles->Multi) return;
  FHandles->Closed = true;
  if (FHandles->Lookup) FHandles->Lookup->Wake();
  curl_multi_wakeup(FHandles->Multi);
}

void THttpRequest::Cancel() {
  FCancelled = true;
  InternetCloseHandles();
}

bool THttpRequest::AbortRequested() const {
  return FHandles->Closed.load() || FCancelled.load() || (FAbortFlag && FAbortFlag->load());
}

void THttpRequest::CancelCheck() const {
  if (FCancelled) throw EWinInetException("Request has been cancelled", 0);
}

void THttpRequest::DeliverChunk(const char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = std::min(size, kReadChunk);
    if (FFileStream) {
      const qint64 written = FFileStream->write(data, static_cast<qint64>(piece));
      if (written != static_cast<qint64>(piece)) {
        const QString reason = FFileStream->errorString();
        throw EWriteError(reason.isEmpty() ? std::string("Stream write error")
                                           : "Stream write error: " + reason.toStdString());
      }
      FBytesReaded += static_cast<std::int64_t>(piece);
      if (FProgressProc) {
        const TProgressValues values = ScaleProgress(FTotalSize, FBytesReaded);
        FProgressProc(this, values.Total, values.Readed);
      }
    } else {
      FHandles->Buffer->append(data, static_cast<qsizetype>(piece));
    }
    data += piece;
    size -= piece;
  }
}

void THttpRequest::PerformRequest(const QString& Url, const QByteArray& Body, bool IsPost, QByteArray& OutData) {
  OutData.clear();
  FTotalSize = 0;
  FBytesReaded = 0;
  // The classification of this run's failure must not see an earlier run's.
  SetLastWinInetErrorCode(0);
  EnsureCurlInitialised();

  const TRequestTarget target = MakeRequestTarget(Url.toStdString());
  const TCurlUrl curlUrl = BuildCurlUrl(target);
  CancelCheck();
  if (curlUrl.ErrorCode != 0) RaiseLastWinInetError(curlUrl.ErrorCode);

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) RaiseLastWinInetError(8);

  Handles& h = *FHandles;
  QByteArray collected;
  h.Owner = this;
  h.Buffer = &collected;
  h.Easy = easy.get();
  h.Status = 0;
  h.StatusText.clear();
  h.ProxyChallenge.clear();
  h.BodyStarted = false;
  h.Pending = nullptr;
  {
    std::lock_guard lock(h.Lock);
    h.Multi = multi.get();
    h.Closed = false;
  }
  // Unregister before the handles go, so another thread's abort never
  // reaches a freed handle.
  struct Unregister {
    Handles& h;
    ~Unregister() {
      std::lock_guard lock(h.Lock);
      h.Multi = nullptr;
      h.Lookup.reset();
    }
  } unregister{h};
  CancelCheck();

  const auto raiseAbort = [this] {
    CancelCheck();
    RaiseLastWinInetError(WinInetError::OperationCancelled);
  };

  // The first hop's name is looked up on a thread this run can leave behind.
  // Through a proxy, the transfer resolves the proxy itself; it never waits
  // for its own resolver either (quick exit below).
  curl_slist* resolvedRaw = nullptr;
  const std::string& host = target.Host;
  const int port = target.Port != 0 ? target.Port : (target.Secure ? 443 : 80);
  if (!IsAddressLiteral(host) && !EnvironmentNamesProxy(target.Secure)) {
    auto lookup = TPendingLookup::Start(CurrentHostResolver(), host, port);
    {
      std::lock_guard lock(h.Lock);
      h.Lookup = lookup;
    }
    const std::int64_t deadline = NowMs() + FConnectTimeoutMs;
    bool answered = false;
    while (!answered) {
      if (AbortRequested()) raiseAbort();
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) RaiseLastWinInetError(WinInetError::Timeout);
      answered = lookup->WaitFor(static_cast<int>(std::min<std::int64_t>(left, kPollMilliseconds)));
    }
    {
      std::lock_guard lock(h.Lock);
      h.Lookup.reset();
    }
    if (AbortRequested()) raiseAbort();
    if (lookup->Addresses().empty()) RaiseLastWinInetError(WinInetError::NameNotResolved);
    resolvedRaw = curl_slist_append(nullptr, ResolveEntry(host, port, lookup->Addresses()).c_str());
  }
  std::unique_ptr<curl_slist, ListDeleter> resolved(resolvedRaw);

  curl_slist* raw = nullptr;
  raw = curl_slist_append(raw, kContentTypeLine);
  raw = curl_slist_append(raw, kAcceptLine);
  raw = curl_slist_append(raw, "Expect:");
  std::unique_ptr<curl_slist, ListDeleter> headers(raw);

  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, curlUrl.Url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Removing a transfer whose own look-up still runs (a proxy's, a redirect's
  // host) must not wait for that look-up.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  if (resolved) curl_easy_setopt(e, CURLOPT_RESOLVE, resolved.get());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 30L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FConnectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Handles::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &h);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Handles::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &h);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Handles::OnTransferInfo);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &h);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Handles::OnConnected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &h);
  const QByteArray extraCa = QByteArray(ProductSettings::ExtraCaFile);
  if (!extraCa.isEmpty() && QFileInfo::exists(QString::fromUtf8(extraCa))) {
    // One bundle file plus the system's hashed directory: both are trusted.
    curl_easy_setopt(e, CURLOPT_CAINFO, extraCa.constData());
    curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
  }
  if (IsPost) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, Body.isEmpty() ? "" : Body.constData());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  QByteArray user = QByteArray::fromStdString(target.User), password = QByteArray::fromStdString(target.Password);
  QByteArray proxyUser, proxyPassword;
  auto applyCredentials = [&] {
    h.UserHeld = !user.isEmpty() || !password.isEmpty();
    h.ProxyUserHeld = !proxyUser.isEmpty() || !proxyPassword.isEmpty();
    if (h.UserHeld) {
      curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
      curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
      curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    if (h.ProxyUserHeld) {
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.constData());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
  };

  // One send of the request, driven so that an abort from another thread
  // (wake-up or flag) ends it within one poll, and a connection that receives
  // nothing for the stall time fails whatever it received before.
  auto send = [&] {
    h.Status = 0;
    h.StatusText.clear();
    h.LocationSeen = false;
    h.BodyStarted = false;
    h.RefusedStatus = false;
    h.Connected = false;
    collected.clear();
    applyCredentials();
    curl_multi_add_handle(multi.get(), e);
    int running = 1;
    bool aborted = false, stalled = false;
    CURLcode result = CURLE_OK;
    while (true) {
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
        result = CURLE_OUT_OF_MEMORY;
        break;
      }
      if (AbortRequested()) {
        aborted = true;
        break;
      }
      if (running == 0) break;
      int wait = kPollMilliseconds;
      if (h.Connected) {
        const std::int64_t left = h.LastByteMs + FStallTimeoutMs - NowMs();
        if (left <= 0) {
          stalled = true;
          break;
        }
        wait = static_cast<int>(std::min<std::int64_t>(left, wait));
      }
      curl_multi_poll(multi.get(), nullptr, 0, wait, nullptr);
    }
    if (!aborted && !stalled && result == CURLE_OK) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;
    }
    long osErrno = 0, connectCode = 0;
    curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_multi_remove_handle(multi.get(), e);

    if (h.Pending) std::rethrow_exception(std::exchange(h.Pending, nullptr));
    if (aborted || AbortRequested()) raiseAbort();
    if (stalled) RaiseLastWinInetError(WinInetError::Timeout);
    // A refused status ends the transfer on purpose; the status line read
    // says what failed.
    if (h.RefusedStatus) return;
    // A proxy that still refuses the tunnel after the transfer answered its
    // challenge: the credentials loop asks again.
    if (result != CURLE_OK && connectCode == 407) {
      h.Status = 407;
      return;
    }
    if (result != CURLE_OK) RaiseLastWinInetError(WinInetCodeForCurl(result, osErrno));
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    h.Status = static_cast<int>(status);
  };

  send();
  CancelCheck();
  while (h.Status == 401 || h.Status == 407) {
    CancelCheck();
    // Some proxies refuse a wrong proxy login with 401 and their own challenge
    // repeated; answered as the server's, the login could never be corrected.
    const bool proxyAsks =
        h.Status == 407 || (h.Status == 401 && !h.ProxyChallenge.isEmpty() && h.ServerChallenge == h.ProxyChallenge);
    const auto prompt = CurrentPrompt();
    QString askUser = QString::fromUtf8(proxyAsks ? proxyUser : user);
    QString askPassword = QString::fromUtf8(proxyAsks ? proxyPassword : password);
    if (!prompt || !prompt->AskCredentials(proxyAsks ? 407 : 401, Url, askUser, askPassword)) break;
    (proxyAsks ? proxyUser : user) = askUser.toUtf8();
    (proxyAsks ? proxyPassword : password) = askPassword.toUtf8();
    send();
  }

  if (h.Status != 200) {
    // A status line without a reason phrase must still fail with a text.
    throw EWinInetException((h.StatusText.isEmpty() ? QString::number(h.Status) : h.StatusText).toStdString(), 0);
  }

  if (FFileStream) {
    h.BeginBody();
    // The read loop's closing empty read reports too.
    if (FProgressProc) {
      const TProgressValues values = ScaleProgress(FTotalSize, FBytesReaded);
      FProgressProc(this, values.Total, values.Readed);
    }
  } else if (!collected.isEmpty()) {
    OutData = collected;
  }
}

namespace {

// Get and Post record a failure instead of raising it; exceptions outside our
// hierarchy are left to the caller.
THttpRequestResult RunRecorded(const std::function<void()>& run, QString& message, QString& tag, bool& wasError,
                               QByteArray& OutData) {
  try {
    run();
    wasError = false;
    return hrOk;
  } catch (const EWinInetException& e) {
    message = QString::fromStdString(e.Message());
    tag = QStringLiteral("%1_%2").arg(QString::fromStdString(e.ClassName())).arg(e.ErrorCode());
  } catch (const Exception& e) {
    message = QString::fromStdString(e.Message());
    tag = QString::fromStdString(e.ClassName());
  }
  OutData.clear();
  wasError = true;
  return LastWinInetErrorCode() == WinInetError::CannotConnect ? hrNoConnection : hrError;
}

}  // namespace

THttpRequestResult THttpRequest::Get(const QString& Url, const QString& InData, QByteArray& OutData) {
  OutData.clear();
  const QString target = InData.isEmpty() ? Url : Url + QLatin1Char('?') + InData;
  return RunRecorded([&] { PerformRequest(target, QByteArray(), false, OutData); }, FErrorMessage, FExceptionStr,
                     FWasError, OutData);
}

THttpRequestResult THttpRequest::Post(const QString& Url, const QString& InData, QByteArray& OutData) {
  OutData.clear();
  const QByteArray body = StringToUtf8Bytes(InData);
  return RunRecorded([&] { PerformRequest(Url, body, true, OutData); }, FErrorMessage, FExceptionStr, FWasError,
                     OutData);
}

QString GetUrlText(const QString& Url, const QString& Data) {
  THttpRequest request;
  QByteArray bytes;
  request.Get(Url, Data, bytes);
  return AnsiBytesToString(bytes);
}

void DownloadToStream(const QString& Url, QIODevice* Stream, TOnProgressEvent Progress) {
  THttpRequest request;
  request.SetFileStream(Stream);
  request.SetProgressProc(std::move(Progress));
  QByteArray unused;
  request.PerformRequest(Url, QByteArray(), false, unused);
}
