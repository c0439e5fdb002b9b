/*
 * Posts one hit over WinInet and turns the outcome into a TPostResult. Each call splits the
 * address, opens its own session, connection and request, sends, then reads the status and the
 * answer's body; between calls only the user agent and the time-outs are kept. A failed step
 * returns early with its reason in Error, and the handles opened so far close in reverse order.
 */
#include "analytics/wininet/WinInetAnalyticsClient.h"

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <vector>

#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

namespace {

using THandle = std::unique_ptr<void, decltype(&InternetCloseHandle)>;

const wchar_t kContentType[] = L"Content-Type: application/x-www-form-urlencoded\r\n";

// The code is taken first, since later calls may overwrite the thread's last error. Where no text
// is found, code 12002 reads "WinInet error (12002)".
std::string LastErrorText() {
  const DWORD code = GetLastError();
  const std::string text = WideToUtf8(FormatErrorText(code, L"wininet.dll"));
  return (text.empty() ? "WinInet error" : text) + " (" + std::to_string(code) + ")";
}

// Zero and negative values become 1, and the cap keeps a long value from wrapping in the cast:
// 4294967296 would turn into 0 but gives 2147483647.
DWORD Milliseconds(std::chrono::milliseconds AValue) {
  return AValue.count() <= 0 ? 1 : static_cast<DWORD>(std::min<long long>(AValue.count(), 0x7fffffff));
}

class TWinInetAnalyticsClient : public IAnalyticsClient {
 public:
  TWinInetAnalyticsClient(const std::string& AUserAgent, const TAnalyticsTimeouts& ATimeouts)
      : FUserAgent(Utf8ToWide(AUserAgent)), FTimeouts(ATimeouts) {}

  TPostResult PostEmptyForm(const std::string& AUrl) override {
    TPostResult result;
    const std::wstring url = Utf8ToWide(AUrl);
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    // A non-zero length beside a null pointer asks for a pointer into url instead of a copy. The
    // parts are therefore not zero-terminated and are copied by length below: "/a" and "?b=1" make
    // the object "/a?b=1".
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
      result.Error = "not an http or https address";
      return result;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    THandle session(InternetOpenW(FUserAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0),
                    InternetCloseHandle);
    if (!session) return Failed(result);
    DWORD connect = Milliseconds(FTimeouts.Connect), total = Milliseconds(FTimeouts.Total);
    // Set on the session before the connection is made, because handles opened under it inherit
    // these values.
    InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionW(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &total, sizeof total);
    InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &total, sizeof total);
    THandle connection(
        InternetConnectW(session.get(), host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
        InternetCloseHandle);
    if (!connection) return Failed(result);
    DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    THandle request(HttpOpenRequestW(connection.get(), L"POST", object.empty() ? nullptr : object.c_str(), nullptr,
                                     nullptr, nullptr, flags, 0),
                    InternetCloseHandle);
    if (!request) return Failed(result);
    // The -1 lets WinInet measure the zero-terminated header itself; the body is empty, as the
    // hit's data travels in the URL.
    if (!HttpSendRequestW(request.get(), kContentType, static_cast<DWORD>(-1L), nullptr, 0)) return Failed(result);

    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
      return Failed(result);
    result.Status = static_cast<long>(status);
    char chunk[4096];
    DWORD read = 0;
    while (InternetReadFile(request.get(), chunk, sizeof chunk, &read) && read > 0) result.Body.append(chunk, read);
    result.Ok = status >= 200 && status <= 299;
    if (!result.Ok) result.Error = "HTTP status " + std::to_string(status);
    return result;
  }

 private:
  static TPostResult& Failed(TPostResult& AResult) {
    // Runs before the caller's handles close, which could replace the last error.
    AResult.Error = LastErrorText();
    return AResult;
  }

  std::wstring FUserAgent;
  TAnalyticsTimeouts FTimeouts;
};

}  // namespace

std::unique_ptr<IAnalyticsClient> CreateWinInetAnalyticsClient(const std::string& AUserAgent,
                                                               const TAnalyticsTimeouts& ATimeouts) {
  return std::make_unique<TWinInetAnalyticsClient>(AUserAgent, ATimeouts);
}
