// One login prompt at a time in the whole process. The download, the ad
// fetches and the agreement fetch each run on a thread of their own and may
// meet a 401 or 407 together; a second dialog over the first asks the user
// the same question twice and leaves them guessing which answer goes where.
// Requests that wait behind a proxy's prompt take the login given there
// instead of asking for it again: it is one proxy, asked once.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct TPromptAnswer {
  std::string User;
  std::string Password;
};

class TPromptTurn {
 public:
  // Waits until no other prompt is open, or until AGiveUp (polled while
  // waiting, so a request closed meanwhile stops waiting) says to stop. On
  // the UI thread the wait handles messages. AProxy names the proxy that
  // asks (empty for a server's 401, whose logins are never shared).
  explicit TPromptTurn(const std::function<bool()>& AGiveUp, std::string AProxy = {});
  ~TPromptTurn();
  TPromptTurn(const TPromptTurn&) = delete;
  TPromptTurn& operator=(const TPromptTurn&) = delete;

  // Whether this prompt may be shown; false after giving up.
  bool Held() const { return FHeld; }
  // The login the user gave for the same proxy while this request waited
  // for its turn: send it instead of asking. Only with Held().
  const std::optional<TPromptAnswer>& ProxyAnswer() const { return FProxyAnswer; }
  // The login the user gave in this turn, for the requests waiting behind it
  // on the same proxy. Not for a declined prompt: each request's own stop ends
  // only that request.
  void Answered(const TPromptAnswer& AAnswer);

 private:
  bool FHeld = false;
  std::string FProxy;
  std::optional<TPromptAnswer> FProxyAnswer;
};
