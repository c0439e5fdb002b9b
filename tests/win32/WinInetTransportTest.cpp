// The WinInet transport against a loopback server in the same process: each
// step of a run, the headers every request carries, the error numbers and
// texts of failed calls, a close from another thread, and the login loop.
// The faults every transport must meet are in the transport contract.
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "transfer/uWinInetUtils.h"
#include "transfer/wininet/WinInetTransport.h"

namespace {

struct TReply {
  int Status = 0;
  std::string Text;
  std::int64_t Length = 0;
  std::string Body;
};

TTransportTarget Target(int APort, const std::string& APath, bool APost = false) {
  TTransportTarget target;
  target.Host = "127.0.0.1";
  target.Port = APort;
  target.Path = APath;
  target.IsPost = APost;
  return target;
}

TReply Fetch(IHttpRun& ARun, const TTransportTarget& ATarget, const std::string& ABody = {}) {
  ARun.Open(ATarget, {});
  ARun.Send(ABody);
  TReply reply;
  reply.Status = ARun.StatusCode();
  reply.Text = ARun.StatusText();
  reply.Length = ARun.ContentLength();
  char buffer[16384];
  while (const std::size_t read = ARun.Read(buffer, sizeof buffer)) reply.Body.append(buffer, read);
  ARun.Close();
  return reply;
}

// Answers /private with 401 and a Basic challenge, unless the request carries
// AAccepted as its Authorization: then with "welcome".
void ServeLoginRequired(LoopbackServer& AServer, const std::string& AAccepted = {}) {
  AServer.Routes().Get("/private", [AAccepted](const httplib::Request& req, httplib::Response& res) {
    if (!AAccepted.empty() && req.get_header_value("Authorization") == AAccepted) {
      res.set_content("welcome", "text/plain");
      return;
    }
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"Quayline\"");
    res.set_content("no", "text/plain");
  });
  AServer.Start();
}

TEST(WinInetTransport, EachStepOfARunAgainstALoopbackServer) {
  const std::string big(300 * 1024, 'x');
  LoopbackServer server;
  std::mutex lock;
  std::string contentType, accept, method;
  server.Routes().Get("/hello", [&](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard<std::mutex> guard(lock);
    contentType = req.get_header_value("Content-Type");
    accept = req.get_header_value("Accept");
    res.set_content("hello from loopback", "text/plain");
  });
  server.ServeChunked("/chunked", big, 7000);
  server.Routes().Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
    const std::lock_guard<std::mutex> guard(lock);
    method = req.method;
    res.set_content("got " + req.body, "text/plain");
  });
  server.Routes().Get("/empty",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  server.Start();

  TWinInetTransport transport;
  const struct {
    std::string Path;
    bool Post;
    std::string Body;
    int Status;
    std::string Text;
    std::int64_t Length;
    std::string Answer;
  } cases[] = {
      {"/hello", false, "", 200, "OK", 19, "hello from loopback"},
      {"/chunked", false, "", 200, "OK", -1, big},  // no announced length
      {"/echo", true, "a=1&b=2", 200, "OK", 11, "got a=1&b=2"},
      {"/empty", false, "", 200, "OK", 0, ""},
      {"/missing", false, "", 404, "Not Found", -2, ""},  // -2: the error page's length is the server's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const auto run = transport.NewRun();
    const TReply reply = Fetch(*run, Target(server.Port(), c.Path, c.Post), c.Body);
    EXPECT_EQ(reply.Status, c.Status);
    EXPECT_EQ(reply.Text, c.Text);
    if (c.Length != -2) {
      EXPECT_EQ(reply.Length, c.Length);
    }
    if (c.Status == 200) {
      EXPECT_TRUE(reply.Body == c.Answer) << reply.Body.size() << " bytes";
    }
  }
  const std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded") << "every request carries the form type, GET too";
  EXPECT_EQ(accept, "text/html, */*");
  EXPECT_EQ(method, "POST");
}

TEST(WinInetTransport, AFailedCallReportsWinInetsNumberAndText) {
  TWinInetTransport transport;
  const auto run = transport.NewRun();
  try {
    run->Open(Target(ClosedLoopbackPort(), "/"), {});
    run->Send({});
    FAIL() << "a closed port answered";
  } catch (const EWinInetException& e) {
    EXPECT_EQ(e.ErrorCode(), ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_EQ(e.Message(), transport.ErrorText(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_EQ(LastWinInetErrorCode(), ERROR_INTERNET_CANNOT_CONNECT) << "the request classifies by it";
  }
  // The system's texts, without the trailing period and line end they carry;
  // a number the system has no text for (12045 under Wine, or one nobody
  // defined) gets a sentence with its number, since an empty text would pass
  // for success.
  for (const std::int32_t code :
       {ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_NAME_NOT_RESOLVED,
        ERROR_INTERNET_OPERATION_CANCELLED, ERROR_INTERNET_CONNECTION_ABORTED, ERROR_INTERNET_CONNECTION_RESET,
        ERROR_INTERNET_INVALID_CA, ERROR_INTERNET_SEC_CERT_CN_INVALID, ERROR_INTERNET_SEC_CERT_DATE_INVALID,
        WinInetError::SecureFailure, ERROR_INTERNET_INTERNAL_ERROR, 12999}) {
    const std::string text = transport.ErrorText(code);
    SCOPED_TRACE(code);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    EXPECT_GT(static_cast<unsigned char>(text.back()), ' ');
  }
  EXPECT_EQ(transport.ErrorText(12999), "Transfer error 12999");
}

TEST(WinInetTransport, ACloseFromAnotherThreadEndsABlockedRun) {
  LoopbackServer server;
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, released = false;
  server.Routes().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock<std::mutex> guard(lock);
    entered = true;
    changed.notify_all();
    // The hang guard: the test releases the server long before this.
    changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
    res.set_content("too late", "text/plain");
  });
  server.Start();

  TWinInetTransport transport;
  const auto run = transport.NewRun();
  // Time-outs beyond the server's hold: only the close can end the wait.
  TTransportTimeouts patient;
  patient.ConnectMilliseconds = patient.SendMilliseconds = patient.ReceiveMilliseconds = 120000;
  run->Open(Target(server.Port(), "/hold"), patient);
  std::thread closer([&] {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait_for(guard, std::chrono::seconds(60), [&] { return entered; });
    guard.unlock();
    run->Close();
  });
  bool failed = false;
  try {
    run->Send({});
  } catch (const EWinInetException&) {
    failed = true;
  }
  bool serverStillHolding;
  {
    const std::lock_guard<std::mutex> guard(lock);
    serverStillHolding = !released;
    released = true;
  }
  changed.notify_all();
  closer.join();
  EXPECT_TRUE(failed);
  EXPECT_TRUE(serverStillHolding) << "the run waited for the server instead of ending at the close";
  // A closed run fails every later step instead of touching a dead handle.
  EXPECT_THROW(run->StatusCode(), EWinInetException);
}

TEST(WinInetTransport, ACloseFromAnotherThreadEndsARunWaitingForTheRestOfTheBody) {
  // A server that announces 100000 bytes, sends 1000 and holds the connection
  // open: the read can only end by the close.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  std::mutex lock;
  std::condition_variable changed;
  bool sent = false, released = false, serverGaveUp = false;
  std::thread server([&] {
    const SOCKET client = accept(listener, nullptr, nullptr);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(1000, 'x');
    send(client, reply.data(), static_cast<int>(reply.size()), 0);
    std::unique_lock<std::mutex> guard(lock);
    sent = true;
    changed.notify_all();
    // The hang guard: the test releases the server long before this.
    serverGaveUp = !changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
    closesocket(client);
  });

  TWinInetTransport transport;
  const auto run = transport.NewRun();
  TTransportTimeouts patient;
  patient.ConnectMilliseconds = patient.SendMilliseconds = patient.ReceiveMilliseconds = 120000;
  run->Open(Target(ntohs(address.sin_port), "/"), patient);
  run->Send({});
  EXPECT_EQ(run->StatusCode(), 200);
  bool failed = false;
  std::thread closer([&] {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait_for(guard, std::chrono::seconds(60), [&] { return sent; });
    guard.unlock();
    run->Close();
  });
  try {
    char buffer[16384];
    while (run->Read(buffer, sizeof buffer) > 0) {
    }
  } catch (const EWinInetException&) {
    failed = true;
  }
  {
    const std::lock_guard<std::mutex> guard(lock);
    released = true;
  }
  changed.notify_all();
  closer.join();
  server.join();
  closesocket(listener);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(serverGaveUp) << "the read waited for the server instead of ending at the close";
}

// Eleven requests at once (the ad fetches and the download), each closed from
// another thread at a moment of its own, over and over: every run ends, with
// its own bytes or a failure with a text. A call that started on a closed
// handle could meet the handle value WinInet gave to another run, and read
// that run's body.
TEST(WinInetTransport, ManyRunsClosedAtOnceEachEndWithTheirOwnBytesOrAFailure) {
  constexpr int kRuns = 11, kRounds = 15;
  constexpr std::size_t kSize = 256 * 1024;
  LoopbackServer server;
  server.Routes().Get(R"(/body/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(kSize, static_cast<char>('a' + std::stoi(req.matches[1]))), "text/plain");
  });
  server.Start();

  TWinInetTransport transport;
  std::atomic<int> ended{0}, failedWithoutText{0}, foreignBytes{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        const auto run = transport.NewRun();
        // Closed at once, during the send, or in the body, by turns.
        std::thread closer([&run, i, round] {
          std::this_thread::sleep_for(std::chrono::milliseconds((i * 7 + round * 3) % 12));
          run->Close();
        });
        try {
          run->Open(Target(server.Port(), "/body/" + std::to_string(i)), {});
          run->Send({});
          char buffer[16384];
          while (const std::size_t read = run->Read(buffer, sizeof buffer))
            if (std::string(buffer, read).find_first_not_of(static_cast<char>('a' + i)) != std::string::npos)
              ++foreignBytes;
        } catch (const EWinInetException& e) {
          if (e.Message().empty()) ++failedWithoutText;
        }
        closer.join();
        ++ended;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(ended.load(), kRuns * kRounds);
  EXPECT_EQ(failedWithoutText.load(), 0);
  EXPECT_EQ(foreignBytes.load(), 0);
}

// Requests that meet a 401 together ask one after the other, never two
// prompts at once.
TEST(WinInetTransport, LoginPromptsOfConcurrentRunsComeOneAtATime) {
  LoopbackServer server;
  ServeLoginRequired(server);
  std::atomic<int> open{0}, most{0}, asked{0};
  TWinInetTransport transport([&](int, std::string&, std::string&) {
    const int now = ++open;
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ++asked;
    --open;
    return false;
  });
  std::vector<std::thread> runs;
  for (int i = 0; i < 3; ++i) {
    runs.emplace_back([&] {
      const auto run = transport.NewRun();
      run->Open(Target(server.Port(), "/private"), {});
      run->Send({});
      run->AskCredentials(run->StatusCode());
    });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(asked.load(), 3);
  EXPECT_EQ(most.load(), 1);
}

TEST(WinInetTransport, LoginLoopSendsAgainWithTheAnswerOrStops) {
  // WinInet keeps a login per server for the process: each case has its own.
  LoopbackServer server, other;
  // "shop:till" in Base64.
  for (LoopbackServer* s : {&server, &other}) ServeLoginRequired(*s, "Basic c2hvcDp0aWxs");

  int asked = 0;
  std::vector<int> statuses;
  TWinInetTransport transport([&](int AStatus, std::string& AUser, std::string& APassword) {
    statuses.push_back(AStatus);
    ++asked;
    AUser = "shop";
    APassword = asked == 1 ? "wrong" : "till";
    return asked <= 2;
  });
  const auto run = transport.NewRun();
  run->Open(Target(server.Port(), "/private"), {});
  run->Send({});
  int status = run->StatusCode();
  while (status == 401 && run->AskCredentials(status)) {
    run->Send({});
    status = run->StatusCode();
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(statuses, (std::vector<int>{401, 401}));
  char buffer[64];
  std::string body;
  while (const std::size_t read = run->Read(buffer, sizeof buffer)) body.append(buffer, read);
  EXPECT_EQ(body, "welcome");

  // An asker that says stop ends the loop with the status as it stands.
  TWinInetTransport refusing([](int, std::string&, std::string&) { return false; });
  const auto second = refusing.NewRun();
  second->Open(Target(other.Port(), "/private"), {});
  second->Send({});
  ASSERT_EQ(second->StatusCode(), 401);
  EXPECT_FALSE(second->AskCredentials(401));
  EXPECT_EQ(second->StatusText(), "Unauthorized");
}

// Without an asker the system's dialog asks. It belongs to the wizard's
// window and sits centred on it, not loose on the desktop where it can hide
// behind the wizard; Cancel in it stops.
// A plain function: on 32-bit Windows a lambda is no stdcall callback.
BOOL CALLBACK FirstVisibleWindow(HWND AWindow, LPARAM AFound) {
  if (!IsWindowVisible(AWindow)) return TRUE;
  *reinterpret_cast<HWND*>(AFound) = AWindow;
  return FALSE;
}

TEST(WinInetTransport, TheSystemsLoginDialogIsOwnedByTheWizardsWindowAndCentredOnIt) {
  LoopbackServer server;
  ServeLoginRequired(server);
  // Off the screen's centre, so that a dialog placed by the system alone
  // would not happen to sit on it.
  HWND owner = CreateWindowExW(0, L"STATIC", L"wizard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 60, 640, 420, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  TWinInetTransport transport;
  transport.SetPromptOwner([owner]() -> void* { return owner; });
  std::atomic<DWORD> askingThread{0};
  std::atomic<bool> ended{false}, answer{true};
  std::thread asking([&] {
    askingThread = GetCurrentThreadId();
    const auto run = transport.NewRun();
    run->Open(Target(server.Port(), "/private"), {});
    run->Send({});
    answer = run->AskCredentials(run->StatusCode());
    ended = true;
  });
  struct TFound {
    DWORD Thread;
    HWND Dialog = nullptr;
  } found{0};
  HWND dialog = nullptr, dialogOwner = nullptr;
  RECT box{}, wizard{};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The owner's thread serves the messages the dialog sends it (disabling it
  // while the dialog is up) and looks for the dialog among the asking thread's windows.
  while (!ended && std::chrono::steady_clock::now() < giveUp) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (!dialog && askingThread) {
      found.Thread = askingThread;
      EnumThreadWindows(found.Thread, FirstVisibleWindow, reinterpret_cast<LPARAM>(&found.Dialog));
      if (found.Dialog) {
        // Let it take its place first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        dialog = found.Dialog;
        dialogOwner = GetWindow(dialog, GW_OWNER);
        GetWindowRect(dialog, &box);
        GetWindowRect(owner, &wizard);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended && dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
  asking.join();
  DestroyWindow(owner);
  ASSERT_NE(dialog, nullptr) << "no login dialog came up";
  EXPECT_EQ(dialogOwner, owner);
  EXPECT_LE(std::abs((box.left + box.right) - (wizard.left + wizard.right)), 4);
  EXPECT_LE(std::abs((box.top + box.bottom) - (wizard.top + wizard.bottom)), 4);
  EXPECT_FALSE(answer.load()) << "Cancel in the dialog stops";
}

}  // namespace
