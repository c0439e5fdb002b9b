#include "transfer/TransportContract.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "transfer/uRequestRun.h"
#include "transfer/uWinInetUtils.h"

using fixtures::FaultReply;
using fixtures::FaultReplyServer;
using fixtures::FullListener;
using TEnd = FaultReply::TEnd;

namespace {

constexpr int kTimeout = 12002, kAborted = 12030, kReset = 12031;
// ERROR_INTERNET_SEC_CERT_CN_INVALID and ERROR_INTERNET_INVALID_CA.
constexpr int kWrongName = 12038, kUntrusted = 12045;
// Short enough for the suite, long enough that the drip's pauses stay within it.
constexpr int kReceiveMs = 1500;

std::string Head(const std::string& AStatus, const std::string& AHeaders) {
  return "HTTP/1.1 " + AStatus + "\r\n" + AHeaders + "\r\n";
}

std::string Length(std::size_t ASize) { return "Content-Length: " + std::to_string(ASize) + "\r\n"; }

// How a run that nobody cancels ended: the body it kept, and whether it
// failed, with the failure's number and text.
struct TRunOutcome {
  std::string Body;
  bool Failed = false;
  std::int32_t Code = -1;
  std::string Text;
};

TRunOutcome RunUncancelled(IHttpRun& ARun, const TRunRequest& ARequest) {
  const std::atomic<bool> cancelled{false};
  TRunCounters counters;
  TRunOutcome outcome;
  try {
    PerformRun(ARun, ARequest, cancelled, nullptr, {}, counters, outcome.Body);
  } catch (const EWinInetException& e) {
    outcome.Failed = true;
    outcome.Code = e.ErrorCode();
    outcome.Text = e.Message();
  }
  return outcome;
}

}  // namespace

std::vector<TContractCase> ContractCases() {
  const std::string body(60000, 'b');
  const std::string page = "<html>missing</html>";
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  return {
      {"200 with its length", {Head("200 OK", Length(body.size())), body}, 0, body, {}, ""},
      {"200 without a length, to the end of the stream",
       {Head("200 OK", "Connection: close\r\n"), body},
       0,
       body,
       {},
       ""},
      {"200 chunked", {Head("200 OK", chunked), "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"}, 0, "hello world", {}, ""},
      {"200 empty", {Head("200 OK", Length(0)), ""}, 0, "", {}, ""},
      {"204 refused", {Head("204 No Content", ""), ""}, 0, "", {0}, "No Content"},
      {"206 refused", {Head("206 Partial Content", Length(4)), "part"}, 0, "", {0}, "Partial Content"},
      {"404 with a body", {Head("404 Not Found", Length(page.size())), page}, 0, "", {0}, "Not Found"},
      {"500 without a body", {Head("500 Internal Server Error", Length(0)), ""}, 0, "", {0}, "Internal Server Error"},
      // Waiting for the body would end in the time-out instead of the status.
      {"404 announcing a huge length",
       {Head("404 Not Found", "Content-Length: 99999999999\r\n"), "x", TEnd::Hold},
       0,
       "",
       {0},
       "Not Found"},
      {"301 followed", {Head("200 OK", Length(5)), "moved"}, 301, "moved", {}, ""},
      {"302 followed", {Head("200 OK", Length(5)), "found"}, 302, "found", {}, ""},
      {"body cut at 60 % of its length", {Head("200 OK", Length(100000)), body, TEnd::Close}, 0, "", {kAborted}, ""},
      {"body reset at 60 % of its length",
       {Head("200 OK", Length(100000)), body, TEnd::Reset},
       0,
       "",
       {kReset, kAborted},
       ""},
      {"stall in the head past the time-out", {"", "", TEnd::Hold, true}, 0, "", {kTimeout}, ""},
      {"stall in the body past the time-out",
       {Head("200 OK", Length(100000)), body, TEnd::Hold},
       0,
       "",
       {kTimeout},
       ""},
      // "ann:pw" in Base64.
      {"401, a wrong login, then the right one",
       {Head("401 Unauthorized", "WWW-Authenticate: Basic realm=\"till\"\r\nConnection: close\r\n" + Length(2)), "no",
        TEnd::Close, false, std::chrono::milliseconds(0), "Authorization: Basic YW5uOnB3", Head("200 OK", Length(7)),
        "welcome"},
       0,
       "welcome",
       {},
       "",
       {"ann:wrong", "ann:pw"}},
      {"401 declined",
       {Head("401 Unauthorized", "WWW-Authenticate: Basic realm=\"till\"\r\nConnection: close\r\n" + Length(2)), "no"},
       0,
       "",
       {0},
       "Unauthorized",
       {""}},
      // The proxy asks for a login of its own, and lets the request through
      // with it; the host behind it is one no resolver knows.
      {"407 from the proxy, a wrong login, then the right one",
       {Head("407 Proxy Authentication Required",
             "Proxy-Authenticate: Basic realm=\"gate\"\r\nConnection: close\r\n" + Length(2)),
        "no", TEnd::Close, false, std::chrono::milliseconds(0), "Proxy-Authorization: Basic YW5uOnB3",
        Head("200 OK", Length(7)), "welcome"},
       0,
       "welcome",
       {},
       "",
       {"ann:wrong", "ann:pw"},
       true},
      {"407 from the proxy declined",
       {Head("407 Proxy Authentication Required",
             "Proxy-Authenticate: Basic realm=\"gate\"\r\nConnection: close\r\n" + Length(2)),
        "no"},
       0,
       "",
       {0},
       "Proxy Authentication Required",
       {""},
       true},
      {"slow steady drip within the time-out",
       {Head("200 OK", Length(6)), "drips!", TEnd::Close, false, std::chrono::milliseconds(kReceiveMs / 3)},
       0,
       "drips!",
       {},
       ""},
  };
}

namespace {

std::string TestName(const std::string& AName) {
  std::string name;
  for (const char ch : AName)
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name;
}

}  // namespace

std::string ContractCaseName(const testing::TestParamInfo<TContractCase>& AInfo) { return TestName(AInfo.param.Name); }

TEST_P(TransportContract, EndsAsDesigned) {
  const TContractCase& c = GetParam();
  if (const std::string reason = ContractException(c.Name); !reason.empty()) GTEST_SKIP() << reason;

  std::unique_ptr<FaultReplyServer> target = std::make_unique<FaultReplyServer>(c.Reply);
  std::unique_ptr<FaultReplyServer> redirect;
  if (c.RedirectStatus != 0) {
    const std::string location = "http://127.0.0.1:" + std::to_string(target->Port()) + "/moved";
    redirect = std::make_unique<FaultReplyServer>(FaultReply{
        Head(std::to_string(c.RedirectStatus) + " Moved", "Location: " + location + "\r\n" + Length(0)), ""});
  }
  TRunRequest request;
  request.Url = "http://127.0.0.1:" + std::to_string((redirect ? redirect : target)->Port()) + "/package";
  struct TProxyScope {
    bool Set;
    ~TProxyScope() {
      if (Set) ContractProxy({});
    }
  } proxyScope{c.ViaProxy};
  if (c.ViaProxy) {
    ContractProxy("http://127.0.0.1:" + std::to_string(target->Port()));
    request.Url = "http://shop.proxied.test/package";
  }
  request.Timeouts.ConnectMilliseconds = 5000;
  request.Timeouts.ReceiveMilliseconds = kReceiveMs;

  std::size_t asked = 0;
  IHttpTransport& transport = ContractTransport([&](int, std::string& AUser, std::string& APassword) {
    if (asked >= c.Logins.size() || c.Logins[asked].empty()) return ++asked, false;
    const std::string& login = c.Logins[asked++];
    AUser = login.substr(0, login.find(':'));
    APassword = login.substr(login.find(':') + 1);
    return true;
  });
  const std::unique_ptr<IHttpRun> run = transport.NewRun();
  const TRunOutcome ran = RunUncancelled(*run, request);

  if (c.Codes.empty()) {
    ASSERT_FALSE(ran.Failed) << ran.Code << " " << ran.Text;
    EXPECT_TRUE(ran.Body == c.Body) << ran.Body.size() << " bytes";
    if (redirect) {
      EXPECT_EQ(target->Accepted(), 1) << "the redirect was not followed";
    }
    EXPECT_EQ(asked, c.Logins.size()) << "the prompt was asked as often as the case answers";
    return;
  }
  ASSERT_TRUE(ran.Failed) << "taken for a success with " << ran.Body.size() << " bytes";
  EXPECT_NE(std::find(c.Codes.begin(), c.Codes.end(), ran.Code), c.Codes.end()) << ran.Code << " " << ran.Text;
  // The request takes an empty text for success: no failure may have none.
  EXPECT_FALSE(ran.Text.empty());
  if (ran.Code == 0) {
    EXPECT_EQ(ran.Text, c.StatusText);
  } else {
    EXPECT_EQ(ran.Text, transport.ErrorText(ran.Code));
    EXPECT_EQ(LastWinInetErrorCode(), ran.Code) << "the request classifies by it";
  }
  EXPECT_TRUE(ran.Body.empty());
  EXPECT_EQ(asked, c.Logins.size()) << "the prompt was asked as often as the case answers";
}

// A close from another thread (the user's cancel, the window's end) ends the
// run in each phase where a server can hold it, long before any time-out.
TEST(TransportContractClose, ACloseFromAnotherThreadEndsTheRunInEachPhase) {
  const struct {
    const char* Name;
    FaultReply Reply;
    bool Connecting;
  } phases[] = {
      {"connecting to a port that takes no connection", {}, true},
      {"waiting for the head", {"", "", TEnd::Hold, true}, false},
      {"waiting for the rest of the body", {Head("200 OK", Length(100000)), std::string(1000, 'b'), TEnd::Hold}, false},
  };
  for (const auto& phase : phases) {
    SCOPED_TRACE(phase.Name);
    FaultReplyServer server(phase.Reply);
    std::unique_ptr<FullListener> full = phase.Connecting ? std::make_unique<FullListener>() : nullptr;
    TRunRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(full ? full->Port() : server.Port()) + "/package";
    // Far beyond the test: only the close can end the run.
    request.Timeouts.ConnectMilliseconds = request.Timeouts.ReceiveMilliseconds = 600000;
    const std::unique_ptr<IHttpRun> run = ContractTransport({}).NewRun();
    std::atomic<bool> cancelled{false};
    std::thread closer([&] {
      // A connect shows nowhere: the run is given the same moment to be in it.
      while (!full && server.Accepted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Time for the head and the first bytes to arrive, where they come.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      cancelled = true;
      run->Close();
    });
    TRunCounters counters;
    std::string body;
    bool failed = false, closedFirst = false;
    std::int32_t code = -1;
    try {
      PerformRun(*run, request, cancelled, nullptr, {}, counters, body);
    } catch (const EWinInetException& e) {
      closedFirst = cancelled.load();
      failed = true;
      code = e.ErrorCode();
      EXPECT_FALSE(e.Message().empty());
    }
    closer.join();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(closedFirst) << "the run ended on its own before the close, with " << code;
    EXPECT_NE(code, kTimeout) << "the run ended by its time-out, not by the close";
  }
}

std::vector<TTlsCase> TlsCases() {
  return {
      {"https with the authority trusted", "127.0.0.1", "TW_CONTRACT_TLS_TRUSTED", "secure", 0},
      {"https with the authority trusted, by host name", "localhost", "TW_CONTRACT_TLS_TRUSTED", "secure", 0},
      // The authority is trusted, so the name is all that is wrong.
      {"https with a certificate for another name", "127.0.0.2", "TW_CONTRACT_TLS_WRONG_NAME", "", kWrongName},
      {"https with an authority not trusted", "127.0.0.1", "TW_CONTRACT_TLS_UNTRUSTED", "", kUntrusted},
      {"https with a certificate issued by an authority not trusted", "localhost", "TW_CONTRACT_TLS_UNKNOWN_CA", "",
       kUntrusted},
  };
}

std::string TlsCaseName(const testing::TestParamInfo<TTlsCase>& AInfo) { return TestName(AInfo.param.Name); }

TEST_P(TransportTlsContract, EndsAsDesigned) {
  const TTlsCase& c = GetParam();
  if (const std::string reason = ContractException(c.Name); !reason.empty()) GTEST_SKIP() << reason;
  const char* port = std::getenv(c.PortVariable);
  const char* ca = std::getenv("TW_CONTRACT_TLS_CA");
  ASSERT_TRUE(port && ca) << "run the suite through with_tls_servers.sh, which sets " << c.PortVariable;
  // The name case needs the authority trusted as much as the success does.
  if (const std::string reason = ContractTrust(ca); !reason.empty()) {
    if (c.Code != kUntrusted) GTEST_SKIP() << reason;
  }

  TRunRequest request;
  request.Url = "https://" + c.Host + ":" + port + "/contract.txt";
  request.Timeouts.ConnectMilliseconds = 5000;
  request.Timeouts.ReceiveMilliseconds = 5000;
  IHttpTransport& transport = ContractTransport({});
  const std::unique_ptr<IHttpRun> run = transport.NewRun();
  const TRunOutcome ran = RunUncancelled(*run, request);

  if (c.Code == 0) {
    ASSERT_FALSE(ran.Failed) << ran.Code << " " << ran.Text;
    EXPECT_EQ(ran.Body, c.Body);
    return;
  }
  ASSERT_TRUE(ran.Failed) << "taken for a success with " << ran.Body.size() << " bytes";
  EXPECT_EQ(ran.Code, ContractCertificateCode(c.Name, c.Code)) << ran.Text;
  EXPECT_FALSE(ran.Text.empty());
  EXPECT_EQ(ran.Text, transport.ErrorText(ran.Code));
  EXPECT_EQ(LastWinInetErrorCode(), ran.Code) << "the request classifies by it";
  EXPECT_TRUE(ran.Body.empty());
}
