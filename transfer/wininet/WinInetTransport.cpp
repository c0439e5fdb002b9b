#include "transfer/wininet/WinInetTransport.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"
#include "transfer/ReadAhead.h"
#include "transfer/uPromptTurn.h"
#include "transfer/uWinInetUtils.h"

namespace {

const wchar_t kContentType[] = L"Content-Type: application/x-www-form-urlencoded";
const wchar_t kAcceptAll[] = L"text/html, */*";

void SetTimeouts(HINTERNET AHandle, DWORD AConnect, DWORD ASend, DWORD AReceive) {
  // Failures are ignored: a handle that takes no time-out still works.
  InternetSetOptionW(AHandle, INTERNET_OPTION_CONNECT_TIMEOUT, &AConnect, sizeof AConnect);
  InternetSetOptionW(AHandle, INTERNET_OPTION_SEND_TIMEOUT, &ASend, sizeof ASend);
  InternetSetOptionW(AHandle, INTERNET_OPTION_RECEIVE_TIMEOUT, &AReceive, sizeof AReceive);
}

// The calls that wait on the network (sending, which connects and waits for
// the headers, and reading) run on a thread of the run's own, and the run's
// thread waits for them or for a close, whichever comes first. Closing a
// handle does not end a call blocked on it everywhere (Wine waits for the
// call's time-out), so a close answers at once and the abandoned call ends on
// its thread later, holding only this shared state.
class TBlockingCalls {
 public:
  struct TOutcome {
    bool Ok = false;
    DWORD Error = 0;
    std::string Text;  // the error's text, made on the thread that failed
    DWORD Read = 0;
  };
  using TCall = std::function<TOutcome()>;

  TBlockingCalls() : FState(std::make_shared<TState>()) { std::thread(&TBlockingCalls::Serve, FState).detach(); }
  ~TBlockingCalls() {
    const std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Quit = true;
    FState->Changed.notify_all();
  }

  // The outcome of ACall, or nothing when the run was closed first.
  std::optional<TOutcome> Run(TCall ACall) {
    std::unique_lock<std::mutex> guard(FState->Lock);
    if (FState->Closed || FState->Busy) return std::nullopt;
    FState->Call = std::move(ACall);
    FState->Done = false;
    FState->Busy = true;
    FState->Changed.notify_all();
    FState->Changed.wait(guard, [&] { return FState->Done || FState->Closed; });
    if (!FState->Done) return std::nullopt;
    return FState->Outcome;
  }

  // A call still queued is dropped: it would run on a handle that is about to
  // be closed, and whose value WinInet may hand out again to another request.
  void Close() {
    const std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Closed = true;
    FState->Call = nullptr;
    FState->Changed.notify_all();
  }

 private:
  struct TState {
    std::mutex Lock;
    std::condition_variable Changed;
    TCall Call;
    TOutcome Outcome;
    bool Busy = false, Done = false, Closed = false, Quit = false;
  };

  static void Serve(std::shared_ptr<TState> AState) {
    std::unique_lock<std::mutex> guard(AState->Lock);
    for (;;) {
      AState->Changed.wait(guard, [&] { return AState->Quit || AState->Closed || AState->Call; });
      // Checked under the lock right before the call: nothing starts on a
      // closed run's handle.
      if (!AState->Call || AState->Closed) return;
      TCall call = std::move(AState->Call);
      AState->Call = nullptr;
      guard.unlock();
      TOutcome outcome = call();
      guard.lock();
      AState->Outcome = std::move(outcome);
      AState->Done = true;
      AState->Busy = false;
      AState->Changed.notify_all();
      if (AState->Quit) return;
    }
  }

  std::shared_ptr<TState> FState;
};

std::string WinInetErrorText(std::int32_t ACode);

// Wine's wininet.dll passes some socket errors through where Windows reports
// its own numbers (a receive time-out arrives as WSAETIMEDOUT), and the system
// has no text for them; the request and its callers know WinInet's numbers.
DWORD WinInetNumber(DWORD AError) {
  switch (AError) {
    case WSAETIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case WSAECONNRESET:
      return ERROR_INTERNET_CONNECTION_RESET;
    case WSAECONNABORTED:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    default:
      return AError;
  }
}

// Runs on the calls' thread: the error number and its text are that thread's.
// Free of the run, which an abandoned call may outlive.
TBlockingCalls::TOutcome CallOutcome(BOOL AOk, DWORD ARead) {
  TBlockingCalls::TOutcome outcome;
  outcome.Ok = AOk != FALSE;
  outcome.Read = ARead;
  if (!outcome.Ok) {
    outcome.Error = WinInetNumber(GetLastError());
    if (outcome.Error != 0) outcome.Text = WinInetErrorText(static_cast<std::int32_t>(outcome.Error));
  }
  return outcome;
}

// The proxy the session goes through, as WinInet was configured; empty when none.
std::string SessionProxy(HINTERNET ASession) {
  DWORD size = 0;
  InternetQueryOptionW(ASession, INTERNET_OPTION_PROXY, nullptr, &size);
  if (size < sizeof(INTERNET_PROXY_INFO) || size > 65536) return std::string();
  std::vector<unsigned char> buffer(size);
  if (!InternetQueryOptionW(ASession, INTERNET_OPTION_PROXY, buffer.data(), &size)) return std::string();
  const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer.data());
  if (info->dwAccessType != INTERNET_OPEN_TYPE_PROXY || !info->lpszProxy) return std::string();
  return WideToUtf8(reinterpret_cast<const wchar_t*>(info->lpszProxy));
}

std::string QueryText(HINTERNET AHandle, DWORD AOption) {
  DWORD size = 0;
  InternetQueryOptionW(AHandle, AOption, nullptr, &size);
  if (size == 0 || size > 65536) return std::string();
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!InternetQueryOptionW(AHandle, AOption, text.data(), &size)) return std::string();
  return WideToUtf8(text.data());
}

// The system's credentials dialog comes up wherever it likes; the wizard's
// own boxes sit centred on the wizard, and so does this one. A hook of the
// prompting thread moves it there as it is activated, kept inside the work
// area of the owner's monitor.
thread_local HWND tCentreOn = nullptr;
thread_local HHOOK tCentreHook = nullptr;

LRESULT CALLBACK CentreOnOwner(int ACode, WPARAM AWParam, LPARAM ALParam) {
  const HHOOK hook = tCentreHook;
  if (ACode == HCBT_ACTIVATE && tCentreOn) {
    const HWND dialog = reinterpret_cast<HWND>(AWParam);
    RECT owner{}, box{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetWindowRect(tCentreOn, &owner) && GetWindowRect(dialog, &box) &&
        GetMonitorInfoW(MonitorFromWindow(tCentreOn, MONITOR_DEFAULTTONEAREST), &monitor)) {
      const LONG width = box.right - box.left, height = box.bottom - box.top;
      const RECT& area = monitor.rcWork;
      LONG left = owner.left + (owner.right - owner.left - width) / 2;
      LONG top = owner.top + (owner.bottom - owner.top - height) / 2;
      left = std::max(area.left, std::min(left, area.right - width));
      top = std::max(area.top, std::min(top, area.bottom - height));
      SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Only the dialog itself: the windows it may open in turn place themselves.
    tCentreOn = nullptr;
  }
  return CallNextHookEx(hook, ACode, AWParam, ALParam);
}

class TCentredOn {
 public:
  explicit TCentredOn(HWND AOwner) {
    if (!AOwner) return;
    tCentreOn = AOwner;
    tCentreHook = SetWindowsHookExW(WH_CBT, &CentreOnOwner, nullptr, GetCurrentThreadId());
  }
  ~TCentredOn() {
    if (tCentreHook) UnhookWindowsHookEx(tCentreHook);
    tCentreHook = nullptr;
    tCentreOn = nullptr;
  }
  TCentredOn(const TCentredOn&) = delete;
  TCentredOn& operator=(const TCentredOn&) = delete;
};

class TWinInetRun : public IHttpRun {
 public:
  TWinInetRun(TCredentialsAsker AAsker, TPromptOwner AOwner) : FAsker(std::move(AAsker)), FOwner(std::move(AOwner)) {}
  ~TWinInetRun() override { Close(); }

  void Open(const TTransportTarget& ATarget, const TTransportTimeouts& ATimeouts) override {
    HINTERNET session = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    Keep(FSession, session);
    if (!session) Fail();
    int port = ATarget.Port;
    if (port == 0 && ATarget.Secure) port = INTERNET_DEFAULT_HTTPS_PORT;
    const std::wstring user = Utf8ToWide(ATarget.User), password = Utf8ToWide(ATarget.Password);
    HINTERNET connection = InternetConnectW(session, Utf8ToWide(ATarget.Host).c_str(), static_cast<INTERNET_PORT>(port),
                                            user.empty() ? nullptr : user.c_str(),
                                            password.empty() ? nullptr : password.c_str(), INTERNET_SERVICE_HTTP, 0, 0);
    Keep(FConnection, connection);
    if (!connection) Fail();
    DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
    if (ATarget.Secure) flags |= INTERNET_FLAG_SECURE;
    const wchar_t* accept[] = {kAcceptAll, nullptr};
    HINTERNET request = HttpOpenRequestW(connection, ATarget.IsPost ? L"POST" : L"GET",
                                         ATarget.Path.empty() ? nullptr : Utf8ToWide(ATarget.Path).c_str(), nullptr,
                                         nullptr, accept, flags, 0);
    Keep(FRequest, request);
    if (!request) Fail();
    std::unique_lock<std::mutex> guard;
    Held(guard);
    SetTimeouts(request, static_cast<DWORD>(ATimeouts.ConnectMilliseconds),
                static_cast<DWORD>(ATimeouts.SendMilliseconds), static_cast<DWORD>(ATimeouts.ReceiveMilliseconds));
    HttpAddRequestHeadersW(request, kContentType, static_cast<DWORD>(wcslen(kContentType)), HTTP_ADDREQ_FLAG_ADD);
  }

  void Send(const std::string& ABody) override {
    HINTERNET request = Request();
    if (ABody.size() > std::numeric_limits<DWORD>::max()) RaiseWinInetError(ERROR_NOT_ENOUGH_MEMORY, "Body too large");
    const DWORD size = static_cast<DWORD>(ABody.size());
    // The body is copied, since an abandoned send may outlive the caller's.
    auto owned = std::make_shared<std::string>(ABody);
    Finish(FCalls.Run([request, owned, size] {
      void* data = owned->empty() ? nullptr : owned->data();
      return CallOutcome(HttpSendRequestW(request, nullptr, 0, data, size), 0);
    }));
  }

  int StatusCode() override {
    DWORD status = 0, size = sizeof status;
    std::unique_lock<std::mutex> guard;
    if (!HttpQueryInfoW(Held(guard), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) Fail();
    return static_cast<int>(status);
  }

  std::string StatusText() override {
    std::unique_lock<std::mutex> guard;
    HINTERNET request = Held(guard);
    DWORD size = 0;
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_TEXT, nullptr, &size, nullptr) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      Fail();
    // The sizes are byte counts; the buffer has room for a closing NUL.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_TEXT, text.data(), &size, nullptr)) Fail();
    return WideToUtf8(std::wstring_view(text.data(), size / sizeof(wchar_t)));
  }

  std::int64_t ContentLength() override {
    wchar_t text[31] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD index = 0;
    std::unique_lock<std::mutex> guard;
    if (!HttpQueryInfoW(Held(guard), HTTP_QUERY_CONTENT_LENGTH, text, &size, &index)) return -1;
    const std::string digits = WideToUtf8(std::wstring_view(text, size / sizeof(wchar_t)));
    std::int64_t length = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    return error == std::errc() && end == digits.data() + digits.size() && length >= 0 ? length : -1;
  }

  bool AskCredentials(int AStatus) override {
    const bool proxy = AStatus == HTTP_STATUS_PROXY_AUTH_REQ;
    TPromptTurn turn([this] { return FClosed.load(); }, proxy ? Proxy() : std::string());
    if (!turn.Held()) FailWith(ERROR_INTERNET_OPERATION_CANCELLED);
    if (const auto& given = turn.ProxyAnswer()) {
      SetLogin(true, given->User, given->Password);
      return true;
    }
    if (FAsker) {
      std::string user, password;
      if (!FAsker(AStatus, user, password)) return false;
      SetLogin(proxy, user, password);
      if (proxy) turn.Answered({user, password});
      return true;
    }
    // The dialog waits for the user: a cancel must be able to close the run
    // meanwhile, so the handle is not held.
    HINTERNET request = Request();
    HWND owner = FOwner ? static_cast<HWND>(FOwner()) : nullptr;
    if (owner && !IsWindow(owner)) owner = nullptr;
    void* data = nullptr;
    bool again = false;
    {
      const TCentredOn centred(owner);
      again = InternetErrorDlg(owner ? owner : GetDesktopWindow(), request, FLastError,
                               FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS |
                                   FLAGS_ERROR_UI_FLAGS_GENERATE_DATA,
                               &data) == ERROR_INTERNET_FORCE_RETRY;
    }
    // What the user typed is on the handle now; the requests waiting on the
    // same proxy send it too.
    if (again && proxy) {
      std::unique_lock<std::mutex> guard;
      HINTERNET held = Held(guard);
      turn.Answered({QueryText(held, INTERNET_OPTION_PROXY_USERNAME), QueryText(held, INTERNET_OPTION_PROXY_PASSWORD)});
    }
    return again;
  }

  std::size_t Read(char* ABuffer, std::size_t ASize) override {
    if (!FBody.Started()) {
      FAnnounced = ContentLength();
      FHandedOver = 0;
      HINTERNET request = Request();
      FBody.Start([request](char* APiece, std::size_t APieceSize) {
        DWORD read = 0;
        const BOOL ok = InternetReadFile(request, APiece, static_cast<DWORD>(APieceSize), &read);
        const TBlockingCalls::TOutcome outcome = CallOutcome(ok, read);
        return TReadAhead::TPiece{outcome.Ok, outcome.Error, outcome.Text, outcome.Read};
      });
    }
    const std::optional<TReadAhead::TPiece> piece = FBody.Read(ABuffer, ASize);
    if (!piece) {
      FClosed = true;
      FailWith(0);
    }
    if (!piece->Ok) {
      FLastError = piece->Error;
      if (piece->Error == 0) FailWith(0);
      RaiseWinInetError(static_cast<std::int32_t>(piece->Error), piece->Text);
    }
    FHandedOver += static_cast<std::int64_t>(piece->Read);
    // InternetReadFile reports a peer that closes early as a clean end with
    // zero bytes; taken at its word, a cut body would pass for the whole file.
    // A body that stops short of its announced length is the connection
    // ending abnormally, as WinInet itself names it.
    if (piece->Read == 0 && FAnnounced >= 0 && FHandedOver < FAnnounced) {
      FLastError = ERROR_INTERNET_CONNECTION_ABORTED;
      FailWith(ERROR_INTERNET_CONNECTION_ABORTED);
    }
    return piece->Read;
  }

  void Close() override {
    FClosed = true;
    FCalls.Close();
    FBody.Close();
    const std::lock_guard<std::mutex> guard(FHandleLock);
    // Short time-outs first: a call blocked on the handle gives up at once
    // where closing alone would leave it waiting.
    if (HINTERNET request = FRequest.exchange(nullptr)) {
      SetTimeouts(request, 20, 20, 20);
      InternetCloseHandle(request);
    }
    if (HINTERNET connection = FConnection.exchange(nullptr)) InternetCloseHandle(connection);
    if (HINTERNET session = FSession.exchange(nullptr)) InternetCloseHandle(session);
  }

 private:
  // A handle opened after a Close from another thread is closed at once, so
  // a cancel that races the opening still ends the run.
  void Keep(std::atomic<HINTERNET>& ASlot, HINTERNET AHandle) {
    if (!AHandle) return;
    ASlot.store(AHandle);
    if (FClosed) Close();
  }

  std::string Proxy() {
    HINTERNET session = FSession.load();
    return session ? SessionProxy(session) : std::string();
  }

  void SetLogin(bool AProxy, const std::string& AUser, const std::string& APassword) {
    std::unique_lock<std::mutex> guard;
    HINTERNET request = Held(guard);
    const std::wstring user = Utf8ToWide(AUser), password = Utf8ToWide(APassword);
    if (!InternetSetOptionW(request, AProxy ? INTERNET_OPTION_PROXY_USERNAME : INTERNET_OPTION_USERNAME,
                            const_cast<wchar_t*>(user.c_str()), static_cast<DWORD>(user.size() + 1)) ||
        !InternetSetOptionW(request, AProxy ? INTERNET_OPTION_PROXY_PASSWORD : INTERNET_OPTION_PASSWORD,
                            const_cast<wchar_t*>(password.c_str()), static_cast<DWORD>(password.size() + 1)))
      Fail();
  }

  // A call that the close overtook, or that failed, raises here on the run's thread.
  TBlockingCalls::TOutcome Finish(const std::optional<TBlockingCalls::TOutcome>& AOutcome) {
    if (!AOutcome) {
      FClosed = true;
      FailWith(0);
    }
    FLastError = AOutcome->Error;
    if (!AOutcome->Ok) {
      if (AOutcome->Error == 0) FailWith(0);
      RaiseWinInetError(static_cast<std::int32_t>(AOutcome->Error), AOutcome->Text);
    }
    return *AOutcome;
  }

  // The request handle for a call that does not wait on the network, held
  // against a Close from another thread until AGuard goes: no call starts
  // on a closed handle, whose value WinInet may already have given to
  // another request.
  HINTERNET Held(std::unique_lock<std::mutex>& AGuard) {
    AGuard = std::unique_lock<std::mutex>(FHandleLock);
    if (FClosed) FailWith(ERROR_INTERNET_OPERATION_CANCELLED);
    return Request();
  }

  HINTERNET Request() {
    HINTERNET request = FRequest.load();
    if (!request) FailWith(ERROR_INTERNET_OPERATION_CANCELLED);
    return request;
  }

  // A failed call with no error number still fails: a closed handle is a
  // cancelled operation, anything else WinInet's internal error.
  [[noreturn]] void Fail() { FailWith(GetLastError()); }
  [[noreturn]] void FailWith(DWORD ACode) {
    if (ACode == 0) ACode = FClosed ? ERROR_INTERNET_OPERATION_CANCELLED : ERROR_INTERNET_INTERNAL_ERROR;
    RaiseWinInetError(static_cast<std::int32_t>(ACode), WinInetErrorText(static_cast<std::int32_t>(ACode)));
  }

  TCredentialsAsker FAsker;
  TPromptOwner FOwner;
  std::atomic<HINTERNET> FSession{nullptr};
  std::atomic<HINTERNET> FConnection{nullptr};
  std::atomic<HINTERNET> FRequest{nullptr};
  std::atomic<bool> FClosed{false};
  std::mutex FHandleLock;
  DWORD FLastError = 0;
  // The body's announced length (-1: none) and the bytes handed to the reader.
  std::int64_t FAnnounced = -1;
  std::int64_t FHandedOver = 0;
  TBlockingCalls FCalls;
  // The body, at most 1 MiB ahead. A synchronous InternetReadFile waits until
  // its whole buffer is filled, so the piece size is the granularity the
  // request's progress can see; 64 KiB keeps that fine on slow lines while
  // each hand-over to the reader carries four of the request's 16 KiB reads.
  TReadAhead FBody{65536, 1 << 20};
};

}  // namespace

TWinInetTransport::TWinInetTransport(TCredentialsAsker AAsker) : FAsker(std::move(AAsker)) {}

std::unique_ptr<IHttpRun> TWinInetTransport::NewRun() { return std::make_unique<TWinInetRun>(FAsker, FOwner); }

std::string TWinInetTransport::ErrorText(std::int32_t ACode) { return WinInetErrorText(ACode); }

namespace {

std::string WinInetErrorText(std::int32_t ACode) {
  std::wstring text = FormatErrorText(static_cast<std::uint32_t>(ACode), L"wininet.dll");
  // Not every number has a message (Wine's wininet.dll has none for 12045,
  // an untrusted authority), and an empty text would read as success.
  if (text.empty()) text = Utf8ToWide(NumberedErrorText(ACode));
  if (ACode == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD error = 0, size = 0;
    InternetGetLastResponseInfoW(&error, nullptr, &size);
    if (size > 0 && size <= 2048) {
      std::vector<wchar_t> response(size + 1);
      size = static_cast<DWORD>(response.size());
      if (InternetGetLastResponseInfoW(&error, response.data(), &size))
        text += L"\r\n" + TrimErrorText(std::wstring(response.data(), size));
    }
  }
  return WideToUtf8(text);
}

}  // namespace
