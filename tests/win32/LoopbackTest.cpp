// WinInet against a server in the same process: the plumbing every WinInet
// test stands on (Winsock server and WinInet client together under Wine).
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <memory>
#include <mutex>
#include <string>

#include "LoopbackServer.h"
#include "platform/win32/WinText.h"

namespace {

using Handle = std::unique_ptr<void, decltype(&InternetCloseHandle)>;

// Holds whatever the server answered, error statuses included; a request that fails in WinInet
// raises from Get instead.
struct Reply {
  DWORD Status = 0;
  std::string Body;
  std::string Echo;  // the server's X-Echo header
};

// HTTP_QUERY_CUSTOM uses one buffer both ways: the header's name goes in and its value comes back
// over it. A header that is absent gives an empty string.
std::string QueryHeader(HINTERNET request, const wchar_t* name) {
  wchar_t buffer[256] = {};
  wcsncpy(buffer, name, 255);
  DWORD size = sizeof buffer;
  if (!HttpQueryInfoW(request, HTTP_QUERY_CUSTOM, buffer, &size, nullptr)) return {};
  // The size comes back in bytes without the terminator: "42" gives 4, hence 2 characters.
  return WideToUtf8(std::wstring(buffer, size / sizeof(wchar_t)));
}

// The handles close in reverse order of their making, request first and session last, also when a
// later step throws.
Reply Get(int port, const std::string& path, const std::wstring& headers) {
  Handle session(InternetOpenW(L"tw-loopback-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0),
                 InternetCloseHandle);
  if (!session) throw std::runtime_error("InternetOpen failed: " + std::to_string(GetLastError()));
  Handle connection(InternetConnectW(session.get(), L"127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0),
                    InternetCloseHandle);
  if (!connection) throw std::runtime_error("InternetConnect failed: " + std::to_string(GetLastError()));
  // Both flags keep the cache out of it, so each reply comes from the server itself.
  Handle request(HttpOpenRequestW(connection.get(), L"GET", Utf8ToWide(path).c_str(), nullptr, nullptr, nullptr,
                                  INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0),
                 InternetCloseHandle);
  if (!request) throw std::runtime_error("HttpOpenRequest failed: " + std::to_string(GetLastError()));
  if (!HttpSendRequestW(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0))
    throw std::runtime_error("HttpSendRequest failed: " + std::to_string(GetLastError()));

  Reply reply;
  DWORD size = sizeof reply.Status;
  // With the number flag WinInet writes a DWORD into Status instead of the code as text.
  if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &reply.Status, &size, nullptr))
    throw std::runtime_error("HttpQueryInfo failed: " + std::to_string(GetLastError()));
  reply.Echo = QueryHeader(request.get(), L"X-Echo");
  char chunk[4096];
  // A successful read of zero bytes marks the end of the body; longer bodies are gathered over
  // several passes.
  DWORD read = 0;
  while (InternetReadFile(request.get(), chunk, sizeof chunk, &read) && read > 0) reply.Body.append(chunk, read);
  return reply;
}

TEST(Loopback, WinInetReachesAServerInTheSameProcess) {
  // In pieces of 7000 bytes these 307200 bytes make 43 full chunks and a last one of 6200.
  const std::string big(300 * 1024, 'x');  // many reads, many chunks
  LoopbackServer server;
  std::mutex lock;
  std::string probe;
  server.Routes().Get("/hello", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a thread of the server, while the test reads probe on its own, so both
    // take the lock.
    const std::lock_guard<std::mutex> guard(lock);
    probe = req.get_header_value("X-Probe");
    res.set_header("X-Echo", probe);
    res.set_content("hello from loopback", "text/plain");
  });
  server.ServeChunked("/chunked", big, 7000);
  server.Start();

  const struct {
    std::string path;
    DWORD status;
    std::string body;
  } cases[] = {
      {"/hello", 200, "hello from loopback"},
      {"/chunked", 200, big},
      {"/missing", 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Reply reply = Get(server.Port(), c.path, L"");
    EXPECT_EQ(reply.Status, c.status);
    // The sizes are compared first so that a cut body shows how much arrived; the contents go
    // through EXPECT_TRUE, which keeps a mismatch from printing the whole big body.
    EXPECT_EQ(reply.Body.size(), c.body.size());
    EXPECT_TRUE(reply.Body == c.body);
  }

  // Headers travel both ways.
  const Reply reply = Get(server.Port(), "/hello", L"X-Probe: 42\r\n");
  EXPECT_EQ(reply.Echo, "42");
  const std::lock_guard<std::mutex> guard(lock);
  // The loop's /hello request carried no X-Probe and left probe empty, so this value can only come
  // from the last request.
  EXPECT_EQ(probe, "42");
}

}  // namespace
