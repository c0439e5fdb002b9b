// One login prompt at a time in the whole process. The download, the ad
// fetches and the agreement fetch each run on a thread of their own and may
// meet a 401 or 407 together; a second dialog over the first asks the user
// the same question twice and leaves them guessing which answer goes where.
#pragma once

#include <functional>

class TPromptTurn {
 public:
  // Waits until no other prompt is open, or until AGiveUp (polled while
  // waiting, so a request closed meanwhile stops waiting) says to stop. On
  // the UI thread the wait handles messages.
  explicit TPromptTurn(const std::function<bool()>& AGiveUp);
  ~TPromptTurn();
  TPromptTurn(const TPromptTurn&) = delete;
  TPromptTurn& operator=(const TPromptTurn&) = delete;

  // Whether this prompt may be shown; false after giving up.
  bool Held() const { return FHeld; }

 private:
  bool FHeld = false;
};
