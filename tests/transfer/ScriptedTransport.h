// A transport whose runs play scripts (TFakeHttpRun), for the suites of the
// request and of the download over it. Install it with SetHttpTransport.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "transfer/FakeHttpRun.h"
#include "transfer/IHttpTransport.h"

// Hands out scripted runs; Script prepares each one as it is made. The
// transport keeps every run, so a test can look at it after the request let go.
class TScriptedTransport : public IHttpTransport {
 public:
  std::function<void(TFakeHttpRun&)> Script;
  std::vector<std::shared_ptr<TFakeHttpRun>> Made;
  TFakeHttpRun* Last = nullptr;
  int Runs = 0;

  std::unique_ptr<IHttpRun> NewRun() override {
    auto run = std::make_shared<TFakeHttpRun>();
    if (Script) Script(*run);
    Made.push_back(run);
    Last = run.get();
    ++Runs;
    return std::make_unique<TSharedRun>(run);
  }
  std::string ErrorText(std::int32_t ACode) override { return "error " + std::to_string(ACode); }

 private:
  // The request's handle on a run the transport keeps.
  class TSharedRun : public IHttpRun {
   public:
    explicit TSharedRun(std::shared_ptr<TFakeHttpRun> ARun) : FRun(std::move(ARun)) {}
    void Open(const TTransportTarget& ATarget, const TTransportTimeouts& ATimeouts) override {
      FRun->Open(ATarget, ATimeouts);
    }
    void Send(const std::string& ABody) override { FRun->Send(ABody); }
    int StatusCode() override { return FRun->StatusCode(); }
    std::string StatusText() override { return FRun->StatusText(); }
    std::int64_t ContentLength() override { return FRun->ContentLength(); }
    bool AskCredentials(int AStatus) override { return FRun->AskCredentials(AStatus); }
    std::size_t Read(char* ABuffer, std::size_t ASize) override { return FRun->Read(ABuffer, ASize); }
    void Close() override { FRun->Close(); }

   private:
    std::shared_ptr<TFakeHttpRun> FRun;
  };
};
