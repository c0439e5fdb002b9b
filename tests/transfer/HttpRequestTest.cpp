// The request over an installed transport that plays a script: what Get and
// Post record, what a cancel or a close from outside turns a run's failure
// into, the caller's abort flag, and the one-call helpers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "transfer/ScriptedTransport.h"
#include "transfer/uWinInetRequest.h"

namespace {

class HttpRequest : public testing::Test {
 protected:
  // The call returns the transport installed before, which TearDown puts back before the member
  // transport is destroyed. Otherwise later code would reach a dead object.
  void SetUp() override { FPrevious = SetHttpTransport(&transport); }
  void TearDown() override { SetHttpTransport(FPrevious); }
  TScriptedTransport transport;

 private:
  IHttpTransport* FPrevious = nullptr;
};

TEST_F(HttpRequest, GetAndPostRecordTheOutcome) {
  // A failed status and a broken connection both end in an error, but their tags differ: a status
  // carries code 0, a transport failure its own code. CannotConnect alone among these cases gets a
  // result of its own, hrNoConnection.
  const struct {
    const char* Name;
    std::function<void(TFakeHttpRun&)> Script;
    THttpRequestResult Result;
    const char* Message;
    const char* Tag;
  } cases[] = {
      {"ok",
       [](TFakeHttpRun& run) {
         // Two chunks make sure that the parts are joined: "he" and "llo" must come out as
         // "hello".
         run.Chunks = {"he", "llo"};
       },
       hrOk, "", ""},
      {"status",
       [](TFakeHttpRun& run) {
         run.Answers = {{404, "Not Found"}};
       },
       hrError, "Not Found", "EWinInetException_0"},
      {"no connection",
       [](TFakeHttpRun& run) {
         // The hook runs before the step acts, so raising here means that the send fails and no
         // body is recorded.
         run.OnStep = [](const std::string& step) {
           if (step == "Send") RaiseWinInetError(WinInetError::CannotConnect, "cannot connect");
         };
       },
       hrNoConnection, "cannot connect", "EWinInetException_12029"},
      {"broken body",
       [](TFakeHttpRun& run) {
         run.OnStep = [](const std::string& step) {
           if (step == "Read") RaiseWinInetError(WinInetError::ConnectionReset, "reset");
         };
       },
       hrError, "reset", "EWinInetException_12031"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    transport.Script = c.Script;
    THttpRequest request;
    // Failing runs must empty the output as well, so leftover text would show up in the check
    // below.
    std::string out = "stale";
    EXPECT_EQ(request.Get("http://host/page", "a=1", out), c.Result);
    // The parameters of a Get go into the path behind a question mark. This holds for the failing
    // cases too, since they fail after the open.
    EXPECT_EQ(transport.Last->Target.Path, "/page?a=1");
    EXPECT_EQ(out, c.Result == hrOk ? "hello" : "");
    EXPECT_EQ(request.WasError(), c.Result != hrOk);
    EXPECT_EQ(request.ErrorMessage(), c.Message);
    EXPECT_EQ(request.ExceptionStr(), c.Tag);
  }

  transport.Script = [](TFakeHttpRun& run) { run.Chunks = {"posted"}; };
  THttpRequest request;
  std::string out;
  EXPECT_EQ(request.Post("http://host/p", "name=\xC3\xBC", out), hrOk);
  EXPECT_TRUE(transport.Last->Target.IsPost);
  // The two UTF-8 bytes of the last character go out unchanged, and the single entry shows that
  // the body was sent once.
  EXPECT_EQ(transport.Last->Bodies, std::vector<std::string>{"name=\xC3\xBC"});
  EXPECT_EQ(out, "posted");
}

// The transport's call that a close interrupts fails; a cancel says so in its
// own words, and every later run of the request fails before it opens.
TEST_F(HttpRequest, ACloseFromOutsideEndsTheRunAndACancelSaysSo) {
  // Both ways close the run under a pending read. Cancel replaces the transport's message and code
  // with its own and sticks to the request, while InternetCloseHandles passes them on and leaves
  // the request usable.
  const struct {
    const char* Name;
    bool UseCancel;
    const char* Message;
    const char* Tag;
    bool LaterRunsOpen;
  } cases[] = {
      {"Cancel", true, "Request has been cancelled", "EWinInetException_0", false},
      {"InternetCloseHandles", false, "closed", "EWinInetException_12017", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THttpRequest request;
    transport.Script = [&](TFakeHttpRun& run) {
      run.Chunks = {"part", "rest"};
      run.OnStep = [&request, &run, &c](const std::string& step) {
        // The step's name is recorded before the hook runs, so the calls are Open, Send, Read,
        // Read. The first read makes three and delivers "part", the second makes four and gets
        // interrupted.
        if (step != "Read" || run.Calls.size() < 4) return;
        if (c.UseCancel)
          request.Cancel();
        else
          request.InternetCloseHandles();
        // The check on Closes proves that the call above really reached the run. Without a close
        // the read would go on and deliver "rest".
        if (run.Closes > 0) RaiseWinInetError(WinInetError::OperationCancelled, "closed");
      };
    };
    TMemoryStream stream;
    request.SetFileStream(&stream);
    std::string out;
    EXPECT_EQ(request.Get("http://host/file", "", out), hrError);
    EXPECT_EQ(request.ErrorMessage(), c.Message);
    EXPECT_EQ(request.ExceptionStr(), c.Tag);
    // What arrived before the interruption stays in the stream.
    EXPECT_EQ(stream.Bytes(), "part");

    // The old script would interrupt the next run as well, so it is removed before the request is
    // used again.
    transport.Script = {};
    const int runsBefore = transport.Runs;
    EXPECT_EQ(request.Get("http://host/small", "", out), c.LaterRunsOpen ? hrOk : hrError);
    // A run is created in both cases. What tells them apart is whether it was opened, so the
    // recorded calls are checked next.
    EXPECT_EQ(transport.Runs, runsBefore + 1);
    const bool opened = !transport.Last->Calls.empty() && transport.Last->Calls[0] == "Open";
    EXPECT_EQ(opened, c.LaterRunsOpen);
  }
}

TEST_F(HttpRequest, AnAbortFlagRaisedBeforeTheRunClosesItAtOnce) {
  // Declared before the request, which is given its address, so the flag outlives it.
  std::atomic<bool> abandoned{true};
  transport.Script = [](TFakeHttpRun& run) {
    run.OnStep = [&run](const std::string&) {
      if (run.Closes > 0) RaiseWinInetError(WinInetError::OperationCancelled, "closed");
    };
  };
  THttpRequest request;
  request.SetAbortFlag(&abandoned);
  std::string out;
  EXPECT_EQ(request.Get("http://host/", "", out), hrError);
  EXPECT_EQ(request.ExceptionStr(), "EWinInetException_12017");
  // The close came before the first step: had it come later, the hook would have let Open pass and
  // Send would be in the list. Unlike after a Cancel, Open is still called, and it is what fails.
  EXPECT_EQ(transport.Last->Calls, std::vector<std::string>{"Open"});
}

TEST_F(HttpRequest, ProgressSeesTheCountersOfTheRequestItself) {
  transport.Script = [](TFakeHttpRun& run) {
    run.Length = 7;
    run.Chunks = {"abc", "defg"};
  };
  THttpRequest request;
  TMemoryStream stream;
  request.SetFileStream(&stream);
  std::vector<std::int64_t> seen;
  request.SetProgressProc([&](TObject* sender, std::int32_t total, std::int32_t readed) {
    EXPECT_EQ(sender, &request);
    EXPECT_EQ(total, 7);
    // The request updates its public counter before it reports, so a callback may read either one.
    EXPECT_EQ(request.FBytesReaded, readed);
    seen.push_back(request.FBytesReaded);
  });
  std::string out;
  ASSERT_EQ(request.Get("http://host/f", "", out), hrOk);
  // The chunks bring the count to 3 and then 3 + 4 = 7. The second 7 is the closing report.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 7, 7}));
  EXPECT_EQ(request.FTotalSize, 7);
  EXPECT_EQ(stream.Bytes(), "abcdefg");
}

TEST_F(HttpRequest, OneCallHelpers) {
  transport.Script = [](TFakeHttpRun& run) { run.Chunks = {"agreement"}; };
  EXPECT_EQ(GetUrlText("http://host/text"), "agreement");
  TMemoryStream stream;
  int reports = 0;
  DownloadToStream("http://host/text", &stream, [&](TObject*, std::int32_t, std::int32_t) { ++reports; });
  EXPECT_EQ(stream.Bytes(), "agreement");
  // One report for the single chunk and one at the end.
  EXPECT_EQ(reports, 2);

  transport.Script = [](TFakeHttpRun& run) { run.Answers = {{404, "Not Found"}}; };
  // The two helpers differ on failure: this one swallows it and returns an empty text,
  // DownloadToStream raises.
  EXPECT_EQ(GetUrlText("http://host/gone"), "");
  try {
    DownloadToStream("http://host/gone", &stream);
    FAIL() << "nothing raised";
  } catch (const EWinInetException& e) {
    // The server did answer, so there is no transport code, and the message is the status text.
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_EQ(e.Message(), "Not Found");
  }
}

}  // namespace
