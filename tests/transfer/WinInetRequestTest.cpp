/*
 * Runs THttpRequest and the one-call helpers against local servers and checks the result code, the
 * body and the error text and tag they leave. A typical case puts a Route on the fixture's
 * TestServer, runs Get or Post on the test's own thread, then reads the request's error state and
 * the server's log. With a stream set, the body goes to the stream and the out string ends empty;
 * without one it goes to the string. RawHttpServer takes over where the exact request line or
 * status line matters. The credentials prompt is shared beyond one request, so the test that
 * installs one has to remove it.
 */
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <thread>
#include <vector>

#include "ProductSettings.h"
#include "TransferTestSupport.h"
#include "fixtures/RawHttpServer.h"
#include "fixtures/TestServer.h"
#include "transfer/TQtDeviceStream.h"
#include "transfer/uWinInetRequest.h"

using fixtures::Fault;
using fixtures::Route;
using fixtures::TestServer;

namespace {

// The term i / 251 moves the letters on by one every 251 bytes, so the text repeats after 251 * 26
// = 6526 bytes and not after 26. Byte 251 is 'q' (1757 + 1 = 1758, 1758 % 26 = 16), where the
// plain step of 7 would give 'p'. Two 16384-byte chunks written in the wrong order therefore do
// not compare equal.
std::string Pattern(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return body;
}

// One call of the progress procedure, kept by value so that order and counts can be checked after
// the run has ended.
struct Report {
  TObject* Sender;
  std::int32_t Total;
  std::int32_t Readed;
};

// GoogleTest makes a new fixture object for each test, so routes and logged requests do not carry
// over from one test to the next.
class RequestTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no case reports transfer errors
  // that only mean the server never started.
  void SetUp() override { ASSERT_TRUE(server.IsRunning()); }
  TestServer server;
};

// Get joins Data to the URL with '?' whenever Data is not empty; with empty Data the target stays
// as given. The loop checks this on the request line as the server received it.
TEST(RequestProfile, GetAppendsDataAfterAQuestionMarkAndSendsTheFixedHeaders) {
  // A raw server: a full HTTP library refuses a target with a second '?'.
  fixtures::RawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ASSERT_TRUE(raw.IsRunning());
  struct Case {
    const char* PathAndQuery;
    const char* Data;
    const char* RequestLine;
  };
  const Case cases[] = {
      {"/q", "", "GET /q HTTP/1.1"},
      {"/q", "a=1&b=2", "GET /q?a=1&b=2 HTTP/1.1"},
      {"/q?x=1", "a=b", "GET /q?x=1?a=b HTTP/1.1"},  // never looks for an existing query
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RequestLine);
    THttpRequest request;
    std::string out;
    EXPECT_EQ(request.Get(raw.Url(c.PathAndQuery), c.Data, out), hrOk) << request.ErrorMessage();
    EXPECT_EQ(out, "ok");
    // The added line break lets a header that ends the head match too, because the searches below
    // want a break on both sides of the whole line.
    const std::string head = raw.RequestHeads().back() + "\r\n";
    EXPECT_EQ(head.substr(0, head.find("\r\n")), c.RequestLine);
    EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << head;
  }
}

// Both posts go through one THttpRequest, so the second also shows that no body is left over from
// the first.
TEST_F(RequestTest, PostSendsDataAsUtf8AndAnEmptyPostNoBody) {
  server.Set("/p", Route{.Body = "posted"});
  THttpRequest request;
  std::string out;
  // The literal is split after \x9F because the 'e' that follows is a hex digit and would
  // otherwise be read as part of the escape.
  EXPECT_EQ(request.Post(server.Url("/p"),
                         "name=Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC",
                         out),
            hrOk);
  EXPECT_EQ(request.Post(server.Url("/p"), std::string(), out), hrOk);
  EXPECT_EQ(out, "posted");
  const auto log = server.RequestsFor("/p");
  // Must stop the test here on a wrong count, since log[0] and log[1] are read next.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Method, "POST");
  EXPECT_EQ(log[0].Body,
            "name=Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");
  EXPECT_EQ(log[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(log[1].Body, "");
  // An empty post still states its length, which tells the server that no body follows.
  EXPECT_EQ(log[1].Header("Content-Length"), "0");
}

TEST_F(RequestTest, FollowsRedirectsAndRequestsSlashForAnEmptyPath) {
  server.Set("/", Route{.Body = "root"});
  server.Set("/old", Route{.RedirectTo = "/new"});
  server.Set("/new", Route{.Body = "moved here"});
  std::string out;
  THttpRequest request;
  EXPECT_EQ(request.Get(server.Url("/old"), "", out), hrOk);
  EXPECT_EQ(out, "moved here");
  // Only the route "/" has the body "root", so getting it shows which path was requested for the
  // base URL.
  EXPECT_EQ(request.Get(server.BaseUrl(), "", out), hrOk);
  EXPECT_EQ(out, "root");
  EXPECT_FALSE(request.WasError());
}

// 204 and 206 are successes in HTTP terms but failures here. The status is judged before the body
// is delivered: the stream stays empty and no progress is reported, although a stream and a
// progress procedure are both set.
TEST_F(RequestTest, AnyStatusButExactly200FailsWithTheServersStatusText) {
  struct Case {
    int Status;
    const char* Text;
  };
  const Case cases[] = {
      {204, "No Content"}, {206, "Partial Content"}, {404, "Not Found"}, {500, "Internal Server Error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Status);
    server.Set("/s", Route{.Body = "body that must not be kept", .Status = c.Status});
    THttpRequest request;
    TMemoryStream stream;
    std::vector<Report> reports;
    request.SetFileStream(&stream);
    request.SetProgressProc([&](TObject* s, std::int32_t t, std::int32_t r) { reports.push_back({s, t, r}); });
    // Starts out filled to show that a failed run clears the caller's string and does not leave
    // old text that could pass for a reply.
    std::string out = "stale";
    EXPECT_EQ(request.Get(server.Url("/s"), "", out), hrError);
    EXPECT_TRUE(request.WasError());
    EXPECT_EQ(request.ErrorMessage(), c.Text);
    // The 0 in the tag sets a refused status apart from a transport failure, whose tag carries a
    // number of its own.
    EXPECT_EQ(request.ExceptionStr(), "EWinInetException_0");
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(stream.Bytes().empty());
    EXPECT_TRUE(reports.empty());
  }

  // The text is the server's own, whatever it says; a status line without
  // one still fails with a text.
  const std::pair<const char*, const char*> raw[] = {
      {"HTTP/1.1 404 Package Gone Away\r\nContent-Length: 0\r\n\r\n", "Package Gone Away"},
      {"HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", "503"},
  };
  for (const auto& [response, text] : raw) {
    SCOPED_TRACE(text);
    fixtures::RawHttpServer custom(response);
    THttpRequest request;
    std::string out;
    EXPECT_EQ(request.Get(custom.Url("/"), "", out), hrError);
    EXPECT_EQ(request.ErrorMessage(), text);
    EXPECT_EQ(request.ExceptionStr(), "EWinInetException_0");
  }
}

// Each chunk is written and then reported with the running total, and one more report follows for
// the read that finds the end. For 100000 bytes in chunks of at most 16384 that is at least 7
// reports with data (6 * 16384 = 98304, 1696 left) and the closing one.
TEST_F(RequestTest, StreamModeReportsEveryChunkAndTheClosingRead) {
  struct Case {
    const char* Name;
    std::size_t Size;
    Fault Mode;
    // The total passed to every report and left in FTotalSize: -1 when the server sends no
    // Content-Length, which keeps it apart from 0 for a body known to be empty.
    std::int32_t Announced;
  };
  const Case cases[] = {
      {"with length", 100000, Fault::None, 100000},
      {"no length", 50000, Fault::NoContentLength, -1},
      {"empty", 0, Fault::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string body = Pattern(c.Size);
    server.Set("/file", Route{.Body = body, .FaultMode = c.Mode});
    THttpRequest request;
    TMemoryStream stream;
    std::vector<Report> reports;
    request.SetFileStream(&stream);
    // Runs inside Get, between two reads, so the size of the stream can be compared with the
    // reported count at that very moment.
    request.SetProgressProc([&](TObject* s, std::int32_t t, std::int32_t r) {
      EXPECT_EQ(r, stream.Size()) << "a report runs after its chunk is written";
      reports.push_back({s, t, r});
    });
    std::string out;
    ASSERT_EQ(request.Get(server.Url("/file"), "", out), hrOk) << request.ErrorMessage();
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(stream.Bytes(), body);
    EXPECT_EQ(request.FTotalSize, c.Announced);
    EXPECT_EQ(request.FBytesReaded, static_cast<std::int32_t>(c.Size));

    ASSERT_FALSE(reports.empty());
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].Sender, &request);
      EXPECT_EQ(reports[i].Total, c.Announced);
      // Readed is a running total, so the difference to the report before is the size of one
      // chunk.
      EXPECT_LE(reports[i].Readed - previous, 16384);
      if (i + 1 < reports.size()) {
        EXPECT_GT(reports[i].Readed, previous) << "only the closing report is empty";
      }
      previous = reports[i].Readed;
    }
    EXPECT_EQ(reports.back().Readed, static_cast<std::int32_t>(c.Size));
    // The closing report repeats the total of the last chunk. A single report has nothing before
    // it to compare with.
    if (reports.size() > 1) {
      EXPECT_EQ(reports.back().Readed, reports[reports.size() - 2].Readed);
    }
    // An empty body has no chunk to report, so the closing report is the only one.
    if (c.Size == 0) {
      EXPECT_EQ(reports.size(), 1u);
    }
  }
}

// Both cut bodies break after 70000 of 200000 bytes, when a 200 status and part of the file have
// already arrived, and the run must still fail. Only the refused connection gives hrNoConnection;
// a URL without a host is hrError, as no connection was tried for a known server.
TEST_F(RequestTest, BrokenTransfersBecomeWinInetNumbers) {
  server.Set("/truncated", Route{.Body = Pattern(200000), .FaultMode = Fault::Truncate, .FaultAfter = 70000});
  server.Set("/reset", Route{.Body = Pattern(200000), .FaultMode = Fault::Reset, .FaultAfter = 70000});
  struct Case {
    std::string Url;
    THttpRequestResult Result;
    const char* Tag;
  };
  const Case cases[] = {
      {TestServer::ClosedPortUrl("/x"), hrNoConnection, "EWinInetException_12029"},
      // A body shorter than its Content-Length is a failure, never a file.
      {server.Url("/truncated"), hrError, "EWinInetException_12030"},
      {server.Url("/reset"), hrError, "EWinInetException_12031"},
      {"http:///no-host", hrError, "EWinInetException_12005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    THttpRequest request;
    TMemoryStream stream;
    request.SetFileStream(&stream);
    std::string out;
    EXPECT_EQ(request.Get(c.Url, "", out), c.Result);
    EXPECT_EQ(request.ExceptionStr(), c.Tag);
    EXPECT_FALSE(request.ErrorMessage().empty());
  }
}

// The same request first meets a closed port and then a server that answers 404. If the first
// outcome were remembered, the second run would come out as hrNoConnection although a server was
// reached.
TEST_F(RequestTest, NoConnectionIsClassifiedByTheLatestRunOnly) {
  server.Set("/missing", Route{.Status = 404});
  THttpRequest request;
  std::string out;
  EXPECT_EQ(request.Get(TestServer::ClosedPortUrl(), "", out), hrNoConnection);
  EXPECT_EQ(request.Get(server.Url("/missing"), "", out), hrError);
  EXPECT_EQ(request.ExceptionStr(), "EWinInetException_0");
}

// A stream that refuses every write, as a full disk would.
class RefusingDevice : public QIODevice {
 public:
  // The device has to be open for writing, or QIODevice::write would refuse by itself and never
  // reach writeData and its error text.
  RefusingDevice() { open(QIODevice::WriteOnly); }

 protected:
  // Pure virtual in QIODevice, so it needs a body even though this device is never read.
  qint64 readData(char*, qint64) override { return -1; }
  // -1 tells QIODevice that the write failed; the error string set before it is the text the test
  // later looks for in the exception's message.
  qint64 writeData(const char*, qint64) override {
    setErrorString("No space left on device");
    return -1;
  }
};

// Get turns the stream's exception into hrError and keeps its class name as the tag, without a
// number. DownloadToStream lets the same exception out to the caller.
TEST_F(RequestTest, AStreamThatFailsRaisesItsOwnException) {
  server.Set("/file", Route{.Body = Pattern(40000)});
  RefusingDevice device;
  TQtDeviceStream sink(device);
  THttpRequest request;
  request.SetFileStream(&sink);
  std::string out;
  EXPECT_EQ(request.Get(server.Url("/file"), "", out), hrError);
  EXPECT_EQ(request.ExceptionStr(), "EWriteError");
  EXPECT_NE(request.ErrorMessage().find("No space left on device"), std::string::npos);

  EXPECT_THROW(DownloadToStream(server.Url("/file"), &sink), EWriteError);
}

// GetUrlText gives an empty string for a 404, so its caller cannot tell a refused page from an
// empty one. DownloadToStream raises instead, and its progress procedure may be left out.
TEST_F(RequestTest, OneCallHelpers) {
  server.Set("/text", Route{.Body = "agreement text"});
  server.Set("/gone", Route{.Body = "error page", .Status = 404});
  EXPECT_EQ(GetUrlText(server.Url("/text")), "agreement text");
  EXPECT_EQ(GetUrlText(server.Url("/gone")), "");
  EXPECT_EQ(server.RequestsFor("/text").at(0).Method, "GET");

  TMemoryStream stream;
  int reports = 0;
  DownloadToStream(server.Url("/text"), &stream, [&](TObject*, std::int32_t, std::int32_t) { ++reports; });
  EXPECT_EQ(stream.Bytes(), "agreement text");
  // The 14 bytes fit in one chunk: one report for it and one for the closing read.
  EXPECT_EQ(reports, 2);
  try {
    DownloadToStream(server.Url("/gone"), &stream);
    FAIL() << "nothing raised";
  } catch (const EWinInetException& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_EQ(e.Message(), "Not Found");
  }
}

// Cancel and InternetCloseHandles both end a blocked run, but with different lasting effect. After
// Cancel the request stays cancelled and later runs fail at once; after InternetCloseHandles the
// next run works as usual.
TEST_F(RequestTest, AbortFromAnotherThreadEndsABlockedRunAtOnce) {
  // The server sends part of the body, then nothing: only the abort can end
  // the run before the 40 s stall time-out, which would read 12002.
  server.Set("/stall", Route{.Body = Pattern(100000), .FaultMode = Fault::Stall, .FaultAfter = 1000});
  struct Case {
    const char* Name;
    bool UseCancel;
    const char* Message;
    const char* Tag;
    bool LaterRunsFail;
  };
  const Case cases[] = {
      {"Cancel", true, "Request has been cancelled", "EWinInetException_0", true},
      {"InternetCloseHandles", false, nullptr, "EWinInetException_12017", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both cases use one server, so the log is emptied to let CountFor below count this case's
    // requests alone.
    server.ClearRequests();
    THttpRequest request;
    TMemoryStream stream;
    request.SetFileStream(&stream);
    // Set on the thread that runs Get and read on the aborter's, hence atomic.
    std::atomic<bool> dataSeen{false};
    request.SetProgressProc([&](TObject*, std::int32_t, std::int32_t r) {
      if (r > 0) dataSeen = true;
    });
    // Waits for the first reported data, so the abort meets a run that is already receiving the
    // body and not one that has yet to start.
    std::thread aborter([&] {
      while (!dataSeen) std::this_thread::yield();
      if (c.UseCancel)
        request.Cancel();
      else
        request.InternetCloseHandles();
    });
    std::string out;
    EXPECT_EQ(request.Get(server.Url("/stall"), "", out), hrError);
    // The aborter uses the request and the flag by reference, so it has to end before this pass of
    // the loop destroys them.
    aborter.join();
    EXPECT_EQ(request.ExceptionStr(), c.Tag);
    // A null Message means that the text is left to the transport and only the tag is checked.
    if (c.Message) {
      EXPECT_EQ(request.ErrorMessage(), c.Message);
    }

    server.Set("/small", Route{.Body = "small"});
    EXPECT_EQ(request.Get(server.Url("/small"), "", out), c.LaterRunsFail ? hrError : hrOk);
    // A count of 0 shows that a cancelled request gives up before it sends anything, not after a
    // reply it throws away.
    EXPECT_EQ(server.CountFor("/small"), c.LaterRunsFail ? 0u : 1u);
    if (c.LaterRunsFail) {
      EXPECT_EQ(request.ErrorMessage(), "Request has been cancelled");
    }
  }
  server.ReleaseStalls();
}

TEST_F(RequestTest, StallBeyondTheTimeoutFailsAsTimedOut) {
  // Nothing after the headers: the speed is 0 from the start.
  server.Set("/stall", Route{.Body = Pattern(100000), .FaultMode = Fault::Stall, .FaultAfter = 0});
  THttpRequest request;
  request.SetTimeouts(40000, 1000);
  std::string out;
  // The connection was made and the headers came, so a stalled body is hrError and not
  // hrNoConnection.
  EXPECT_EQ(request.Get(server.Url("/stall"), "", out), hrError);
  EXPECT_EQ(request.ExceptionStr(), "EWinInetException_12002");
  server.ReleaseStalls();
}

using transfer_test::ScriptedPrompt;

// The password holds a colon on purpose: in ann:p:w@ only the first colon separates, which gives
// the user ann and the password p:w. The prompt is asked once per 401, so a wrong answer followed
// by the right one makes two questions, and a login in the URL that fits makes none.
TEST_F(RequestTest, ChallengeIsAnsweredByTheUrlOrThePrompt) {
  server.Set("/auth", Route{.Body = "secret page", .FaultMode = Fault::Challenge, .User = "ann", .Password = "p:w"});
  const std::string port = std::to_string(server.Port());
  struct Case {
    const char* Name;
    std::string Url;
    std::vector<ScriptedPrompt::Answer> Answers;  // empty: no prompt installed
    bool Ok;
    std::size_t Asked;
  };
  const std::string plain = server.Url("/auth");
  const Case cases[] = {
      {"credentials in the URL", "http://ann:p:w@127.0.0.1:" + port + "/auth", {}, true, 0},
      {"no prompt", plain, {}, false, 0},
      {"send again", plain, {{true, "ann", "p:w"}}, true, 1},
      {"wrong, then right", plain, {{true, "ann", "nope"}, {true, "ann", "p:w"}}, true, 2},
      {"stop", plain, {{false, "", ""}}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::shared_ptr<ScriptedPrompt> prompt;
    if (!c.Answers.empty()) prompt = std::make_shared<ScriptedPrompt>(c.Answers);
    // Runs for a null prompt too, which takes away the one left by the case before.
    SetCredentialsPrompt(prompt);
    THttpRequest request;
    std::string out;
    const THttpRequestResult result = request.Get(c.Url, "", out);
    EXPECT_EQ(result, c.Ok ? hrOk : hrError);
    if (c.Ok) {
      EXPECT_EQ(out, "secret page");
    } else {
      // With no prompt, or one that declines, the 401 itself is the outcome and fails like any
      // other refused status.
      EXPECT_EQ(request.ErrorMessage(), "Unauthorized");
      EXPECT_EQ(request.ExceptionStr(), "EWinInetException_0");
    }
    EXPECT_EQ(prompt ? prompt->Statuses.size() : 0u, c.Asked);
    if (prompt && !prompt->Statuses.empty()) {
      EXPECT_EQ(prompt->Statuses[0], 401);
    }
  }
  // The prompt outlives the request, so one left here would answer challenges in tests that run
  // later.
  SetCredentialsPrompt(nullptr);
}

// A self-signed certificate ends the run during the TLS handshake. The count of 0 shows that the
// request, with whatever it might carry, was never sent to that server.
TEST_F(RequestTest, CertificatesAreChecked) {
  TestServer::Options tls;
  tls.CertFile = TW_FIXTURES_DIR "/tls/self-signed-cert.pem";
  tls.KeyFile = TW_FIXTURES_DIR "/tls/self-signed-key.pem";
  TestServer secure(tls);
  ASSERT_TRUE(secure.IsRunning());
  secure.Set("/x", Route{.Body = "never trusted"});
  THttpRequest request;
  std::string out;
  EXPECT_EQ(request.Get(secure.Url("/x"), "", out), hrError);
  EXPECT_EQ(request.ExceptionStr(), "EWinInetException_12175");
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(secure.CountFor("/x"), 0u);
}

// The counterpart of the test above: a certificate that the extra authority vouches for is
// accepted on a port given in the URL. Together they show that acceptance depends on the authority
// and not on a check that is turned off.
TEST_F(RequestTest, HttpsOnTheGivenPortTrustsTheBuildsExtraAuthority) {
  if (std::string(ProductSettings::ExtraCaFile).empty()) GTEST_SKIP() << "this build trusts no extra authority";
  TestServer::Options tls;
  tls.CertFile = TW_SOURCE_DIR "/tools/sandbox/tls/server.pem";
  tls.KeyFile = TW_SOURCE_DIR "/tools/sandbox/tls/server-key.pem";
  TestServer secure(tls);
  ASSERT_TRUE(secure.IsRunning());
  secure.Set("/x", Route{.Body = "over tls"});
  THttpRequest request;
  std::string out;
  EXPECT_EQ(request.Get(secure.Url("/x"), "", out), hrOk) << request.ErrorMessage();
  EXPECT_EQ(out, "over tls");
}

}  // namespace
