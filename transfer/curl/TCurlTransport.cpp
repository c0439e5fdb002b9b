#include "transfer/curl/TCurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

#include "ProductSettings.h"
#include "transfer/curl/ICredentialsPrompt.h"
#include "transfer/curl/uCurlErrorMap.h"
#include "transfer/curl/uCurlUrl.h"
#include "transfer/curl/uHostResolver.h"
#include "transfer/uPromptTurn.h"
#include "transfer/uRequestTarget.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetUtils.h"

namespace {

// What one receive from the socket may take. The request reads in smaller
// chunks; a larger receive only saves a poll and a receive per chunk, which
// were most of the request's own cost next to writing the file.
constexpr long kReceiveBuffer = 512 * 1024;
// Every abort also wakes the wait it ends; the poll only bounds how late a
// state change without a wake-up is seen.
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

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string Lowered(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// One request's transfer. Lock, Multi, Lookup and Closed are shared with Close
// from other threads; everything else belongs to the run's thread.
class TCurlRun final : public IHttpRun {
 public:
  ~TCurlRun() override {
    {
      // Unregistered before the handles go, so another thread's Close never
      // reaches a freed handle.
      std::lock_guard lock(FLock);
      FMulti = nullptr;
      FLookup.reset();
    }
    if (FAdded) curl_multi_remove_handle(FMultiHandle.get(), FEasy.get());
  }

  void Open(const TTransportTarget& ATarget, const TTransportTimeouts& ATimeouts) override {
    EnsureCurlInitialised();
    FTimeouts = ATimeouts;
    TRequestTarget target;
    target.Secure = ATarget.Secure;
    target.User = ATarget.User;
    target.Password = ATarget.Password;
    target.Host = ATarget.Host;
    target.Port = ATarget.Port;
    target.Path = ATarget.Path.empty() ? "/" : ATarget.Path;
    const TCurlUrl curlUrl = BuildCurlUrl(target);
    if (curlUrl.ErrorCode != 0) RaiseLastWinInetError(curlUrl.ErrorCode);
    FUrl = curlUrl.Url;
    FSecure = target.Secure;
    FUser = target.User;
    FPassword = target.Password;

    FEasy.reset(curl_easy_init());
    FMultiHandle.reset(curl_multi_init());
    if (!FEasy || !FMultiHandle) RaiseLastWinInetError(8);
    {
      std::lock_guard lock(FLock);
      FMulti = FMultiHandle.get();
    }
    CheckClosed();
    LookUp(target);
    SetOptions(ATarget.IsPost);
  }

  void Send(const std::string& ABody) override {
    CURL* e = FEasy.get();
    // A send after a challenge starts the transfer over.
    if (FAdded) {
      curl_multi_remove_handle(FMultiHandle.get(), e);
      FAdded = false;
    }
    if (FIsPost) {
      FBody = ABody;
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(FBody.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, FBody.c_str());
    }
    FStatus = 0;
    FStatusText.clear();
    FLocationSeen = false;
    FBodyStarted = false;
    FRefusedStatus = false;
    FConnected = false;
    FFinished = false;
    FConcluded = false;
    FResult = CURLE_OK;
    FPending.clear();
    FPendingAt = 0;
    FPaused = false;
    ApplyCredentials();
    if (curl_multi_add_handle(FMultiHandle.get(), e) != CURLM_OK) RaiseLastWinInetError(8);
    FAdded = true;
    Drive([this] { return FBodyStarted; });
    // A body already under way keeps its failure for the read that meets it.
    if (FFinished && !FBodyStarted) Conclude();
  }

  int StatusCode() override { return FStatus; }
  std::string StatusText() override { return FStatusText; }

  std::int64_t ContentLength() override {
    curl_off_t announced = -1;
    if (curl_easy_getinfo(FEasy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK) return -1;
    return announced < 0 ? -1 : static_cast<std::int64_t>(announced);
  }

  bool AskCredentials(int AStatus) override {
    // Some proxies refuse a wrong proxy login with 401 and their own challenge
    // repeated; answered as the server's, the login could never be corrected.
    const bool proxyAsks =
        AStatus == 407 || (AStatus == 401 && !FProxyChallenge.empty() && FServerChallenge == FProxyChallenge);
    TPromptTurn turn([this] { return FClosed.load(); }, proxyAsks ? EnvironmentProxy(FSecure) : std::string());
    if (!turn.Held()) RaiseLastWinInetError(WinInetError::OperationCancelled);
    if (const auto& given = turn.ProxyAnswer()) {
      FProxyUser = given->User;
      FProxyPassword = given->Password;
      return true;
    }
    std::shared_ptr<ICredentialsPrompt> prompt = CurrentCredentialsPrompt();
    std::string user = proxyAsks ? FProxyUser : FUser;
    std::string password = proxyAsks ? FProxyPassword : FPassword;
    if (!prompt || !prompt->AskCredentials(proxyAsks ? 407 : 401, FUrl, user, password)) return false;
    if (proxyAsks) turn.Answered({user, password});
    (proxyAsks ? FProxyUser : FUser) = std::move(user);
    (proxyAsks ? FProxyPassword : FPassword) = std::move(password);
    return true;
  }

  std::size_t Read(char* ABuffer, std::size_t ASize) override {
    if (FPendingAt == FPending.size() && !FFinished) {
      FPending.clear();
      FPendingAt = 0;
      // The receive the transfer held back comes first (libcurl hands it
      // over within the call).
      if (FPaused) {
        FPaused = false;
        curl_easy_pause(FEasy.get(), CURLPAUSE_CONT);
      }
      if (FPending.empty()) Drive([this] { return FPendingAt < FPending.size(); });
    }
    if (FPendingAt < FPending.size()) {
      const std::size_t piece = std::min(ASize, FPending.size() - FPendingAt);
      std::memcpy(ABuffer, FPending.data() + FPendingAt, piece);
      FPendingAt += piece;
      return piece;
    }
    Conclude();
    return 0;
  }

  void Close() override {
    std::lock_guard lock(FLock);
    FClosed = true;
    if (FLookup) FLookup->Wake();
    if (FMulti) curl_multi_wakeup(FMulti);
  }

 private:
  void CheckClosed() const {
    if (FClosed.load()) RaiseLastWinInetError(WinInetError::OperationCancelled);
  }

  // The first hop's name is looked up on a thread this run can leave behind.
  // Through a proxy, the transfer resolves the proxy itself; it never waits
  // for its own resolver either (quick exit).
  void LookUp(const TRequestTarget& target) {
    const std::string& host = target.Host;
    const int port = target.Port != 0 ? target.Port : (target.Secure ? 443 : 80);
    if (IsAddressLiteral(host) || EnvironmentNamesProxy(target.Secure)) return;
    auto lookup = TPendingLookup::Start(CurrentHostResolver(), host, port);
    {
      std::lock_guard lock(FLock);
      FLookup = lookup;
    }
    const std::int64_t deadline = NowMs() + FTimeouts.ConnectMilliseconds;
    bool answered = false;
    while (!answered) {
      CheckClosed();
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) RaiseLastWinInetError(WinInetError::Timeout);
      answered = lookup->WaitFor(static_cast<int>(std::min<std::int64_t>(left, kPollMilliseconds)));
    }
    {
      std::lock_guard lock(FLock);
      FLookup.reset();
    }
    CheckClosed();
    if (lookup->Addresses().empty()) RaiseLastWinInetError(WinInetError::NameNotResolved);
    FResolved.reset(curl_slist_append(nullptr, ResolveEntry(host, port, lookup->Addresses()).c_str()));
  }

  void SetOptions(bool isPost) {
    curl_slist* raw = nullptr;
    raw = curl_slist_append(raw, kContentTypeLine);
    raw = curl_slist_append(raw, kAcceptLine);
    raw = curl_slist_append(raw, "Expect:");
    FHeaders.reset(raw);

    CURL* e = FEasy.get();
    curl_easy_setopt(e, CURLOPT_URL, FUrl.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Removing a transfer whose own look-up still runs (a proxy's, a
    // redirect's host) must not wait for that look-up.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    if (FResolved) curl_easy_setopt(e, CURLOPT_RESOLVE, FResolved.get());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, FHeaders.get());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTimeouts.ConnectMilliseconds));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &TCurlRun::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TCurlRun::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TCurlRun::OnTransferInfo);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &TCurlRun::OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
    const std::string extraCa = ProductSettings::ExtraCaFile;
    std::error_code error;
    if (!extraCa.empty() && std::filesystem::exists(extraCa, error)) {
      // One bundle file plus the system's hashed directory: both are trusted.
      curl_easy_setopt(e, CURLOPT_CAINFO, extraCa.c_str());
      curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    FIsPost = isPost;
    if (isPost) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
  }

  void ApplyCredentials() {
    CURL* e = FEasy.get();
    FUserHeld = !FUser.empty() || !FPassword.empty();
    FProxyUserHeld = !FProxyUser.empty() || !FProxyPassword.empty();
    if (FUserHeld) {
      curl_easy_setopt(e, CURLOPT_USERNAME, FUser.c_str());
      curl_easy_setopt(e, CURLOPT_PASSWORD, FPassword.c_str());
      curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    if (FProxyUserHeld) {
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, FProxyUser.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, FProxyPassword.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
  }

  // Drives the transfer until enough() holds or it ends, so that a Close from
  // another thread (it wakes the poll) ends it within one poll, and a
  // connection that receives nothing for the receive time-out fails whatever
  // it received before.
  void Drive(const std::function<bool()>& enough) {
    CURLM* multi = FMultiHandle.get();
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        FResult = CURLE_OUT_OF_MEMORY;
        FFinished = true;
        return;
      }
      CheckClosed();
      if (running == 0) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
          if (msg->msg == CURLMSG_DONE && msg->easy_handle == FEasy.get()) FResult = msg->data.result;
        FFinished = true;
        return;
      }
      if (enough()) return;
      int wait = kPollMilliseconds;
      if (FConnected) {
        const std::int64_t left = FLastByteMs + FTimeouts.ReceiveMilliseconds - NowMs();
        if (left <= 0) RaiseLastWinInetError(WinInetError::Timeout);
        wait = static_cast<int>(std::min<std::int64_t>(left, wait));
      }
      curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }
  }

  // The ended transfer's outcome, once: a refused status ends it on purpose
  // (the status line read says what failed); anything else that failed raises.
  void Conclude() {
    if (FConcluded) return;
    FConcluded = true;
    if (FRefusedStatus) return;
    long osErrno = 0, connectCode = 0;
    curl_easy_getinfo(FEasy.get(), CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_getinfo(FEasy.get(), CURLINFO_HTTP_CONNECTCODE, &connectCode);
    // A proxy that still refuses the tunnel after the transfer answered its
    // challenge: the credentials loop asks again.
    if (FResult != CURLE_OK && connectCode == 407) {
      FStatus = 407;
      return;
    }
    if (FResult != CURLE_OK) RaiseLastWinInetError(WinInetCodeForCurl(FResult, osErrno));
    long status = 0;
    curl_easy_getinfo(FEasy.get(), CURLINFO_RESPONSE_CODE, &status);
    FStatus = static_cast<int>(status);
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* run = static_cast<TCurlRun*>(self);
    const size_t length = size * count;
    run->FLastByteMs = NowMs();
    const std::string line = Trimmed(std::string(data, length));
    const std::string lower = Lowered(line);
    // Each status line starts a new response (redirect, 100-continue, auth
    // round, a proxy's answer to CONNECT); the final one decides.
    if (StartsWith(line, "HTTP/")) {
      const std::size_t first = line.find(' ');
      const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      const std::string code = first == std::string::npos
                                   ? std::string()
                                   : line.substr(first + 1, second == std::string::npos ? second : second - first - 1);
      run->FStatus = std::atoi(code.c_str());
      run->FStatusText = second == std::string::npos ? std::string() : Trimmed(line.substr(second + 1));
      run->FLocationSeen = false;
      run->FServerChallenge.clear();
      run->FBodyStarted = false;
    } else if (StartsWith(lower, "location:")) {
      run->FLocationSeen = true;
    } else if (StartsWith(lower, "proxy-authenticate:")) {
      run->FProxyChallenge = Trimmed(line.substr(19));
    } else if (StartsWith(lower, "www-authenticate:")) {
      run->FServerChallenge = Trimmed(line.substr(17));
    } else if (line.empty() && run->FStatus != 0) {
      const int status = run->FStatus;
      const bool held = status == 407 ? run->FProxyUserHeld : run->FUserHeld;
      // A refused response must not hold the run for a body nobody keeps.
      if (EndsAtHeaders(status, run->FLocationSeen, held)) {
        run->FRefusedStatus = true;
        return 0;
      }
    }
    return length;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* run = static_cast<TCurlRun*>(self);
    const size_t length = size * count;
    run->FLastByteMs = NowMs();
    if (run->FClosed.load()) return CURL_WRITEFUNC_ERROR;
    // The transfer skips the bodies of answers it acts on itself, so any other
    // body is that of the final response.
    if (run->FStatus != 200) {
      run->FRefusedStatus = true;
      return CURL_WRITEFUNC_ERROR;
    }
    // A fast server fills one perform with many receives: once a receive's
    // worth is unread, the transfer waits for the reader, so the bytes held
    // stay within two receives. (Waiting at every delivery would make libcurl
    // copy what it holds back again at each resume.)
    if (run->FPending.size() - run->FPendingAt >= static_cast<std::size_t>(kReceiveBuffer)) {
      run->FPaused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    run->FBodyStarted = true;
    run->FPending.append(data, length);
    return length;
  }

  static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TCurlRun*>(self)->FClosed.load() ? 1 : 0;
  }

  // A connection is ready and the request about to go: from here the stall
  // rule counts.
  static int OnConnected(void* self, char*, char*, int, int) {
    auto* run = static_cast<TCurlRun*>(self);
    run->FConnected = true;
    run->FLastByteMs = NowMs();
    return CURL_PREREQFUNC_OK;
  }

  std::mutex FLock;
  CURLM* FMulti = nullptr;                  // registered from Open until the run goes
  std::shared_ptr<TPendingLookup> FLookup;  // registered only while the run waits for it
  std::atomic<bool> FClosed{false};

  std::unique_ptr<CURL, EasyDeleter> FEasy;
  std::unique_ptr<CURLM, MultiDeleter> FMultiHandle;
  std::unique_ptr<curl_slist, ListDeleter> FResolved;
  std::unique_ptr<curl_slist, ListDeleter> FHeaders;
  TTransportTimeouts FTimeouts;
  std::string FUrl;
  bool FSecure = false;
  std::string FBody;
  bool FIsPost = false;
  bool FAdded = false;
  std::string FUser, FPassword, FProxyUser, FProxyPassword;
  bool FUserHeld = false, FProxyUserHeld = false;

  int FStatus = 0;
  std::string FStatusText;
  bool FLocationSeen = false;
  std::string FProxyChallenge;   // the proxy's last Proxy-Authenticate, kept for the run
  std::string FServerChallenge;  // the current response's WWW-Authenticate
  bool FBodyStarted = false;
  bool FRefusedStatus = false;  // ended on purpose at a final status other than 200
  bool FConnected = false;
  std::int64_t FLastByteMs = 0;
  bool FFinished = false, FConcluded = false;
  CURLcode FResult = CURLE_OK;
  // Body bytes received and not yet read; the transfer is driven only when
  // they are used up.
  std::string FPending;
  std::size_t FPendingAt = 0;
  bool FPaused = false;  // a receive is held back until FPending is used up
};

}  // namespace

void SetCredentialsPrompt(std::shared_ptr<ICredentialsPrompt> prompt) {
  std::lock_guard lock(PromptLock());
  PromptSlot() = std::move(prompt);
}

std::shared_ptr<ICredentialsPrompt> CurrentCredentialsPrompt() {
  std::lock_guard lock(PromptLock());
  return PromptSlot();
}

std::unique_ptr<IHttpRun> TCurlTransport::NewRun() { return std::make_unique<TCurlRun>(); }

std::string TCurlTransport::ErrorText(std::int32_t ACode) {
  // The texts are read through the thread's last error, which stays as it was.
  const std::int32_t last = LastWinInetErrorCode();
  SetLastWinInetErrorCode(ACode);
  std::string text;
  GetWinInetErrorText(text);
  SetLastWinInetErrorCode(last);
  return text;
}

void InstallCurlTransport() {
  static TCurlTransport transport;
  SetHttpTransport(&transport);
}
