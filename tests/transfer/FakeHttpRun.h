// A transport run that plays a script: one status per send, answers to the
// credentials prompt, a body in chunks, and a hook at each step (to cancel or
// fail there). It records the calls it saw.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "transfer/IHttpTransport.h"

class TFakeHttpRun : public IHttpRun {
 public:
  struct TAnswer {
    int Status;
    std::string Text;
  };
  std::vector<TAnswer> Answers{{200, "OK"}};  // one per Send; the last repeats
  std::vector<bool> Credentials;              // one per AskCredentials; false when they run out
  std::int64_t Length = -1;
  std::vector<std::string> Chunks;  // then 0 bytes for every later read
  // Called with the step's name ("Open", "Send", "Ask", "Read") before it acts.
  std::function<void(const std::string&)> OnStep;

  std::vector<std::string> Calls;
  TTransportTarget Target;
  std::size_t LargestReadAsked = 0;
  int Closes = 0;

  void Open(const TTransportTarget& ATarget, const TTransportTimeouts&) override {
    Step("Open");
    Target = ATarget;
  }
  void Send(const std::string& ABody) override {
    Step("Send");
    Bodies.push_back(ABody);
    FAnswer = std::min(Bodies.size(), Answers.size()) - 1;
  }
  int StatusCode() override { return Answers[FAnswer].Status; }
  std::string StatusText() override { return Answers[FAnswer].Text; }
  std::int64_t ContentLength() override { return Length; }
  bool AskCredentials(int AStatus) override {
    Step("Ask " + std::to_string(AStatus));
    return FAsked < Credentials.size() && Credentials[FAsked++];
  }
  std::size_t Read(char* ABuffer, std::size_t ASize) override {
    Step("Read");
    LargestReadAsked = std::max(LargestReadAsked, ASize);
    if (FChunk >= Chunks.size()) return 0;
    const std::string& chunk = Chunks[FChunk++];
    std::memcpy(ABuffer, chunk.data(), std::min(ASize, chunk.size()));
    return std::min(ASize, chunk.size());
  }
  void Close() override { ++Closes; }

  std::vector<std::string> Bodies;

 private:
  void Step(const std::string& AName) {
    Calls.push_back(AName);
    if (OnStep) OnStep(AName);
  }
  std::size_t FAnswer = 0;
  std::size_t FAsked = 0;
  std::size_t FChunk = 0;
};
