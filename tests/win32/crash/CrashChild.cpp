// A program that faults on purpose, with the program's crash filter
// installed and a tracker that writes what reaches it to the file named by
// TW_CRASH_RECORD: "crash <name>" per report, "wait <ms>" per wait. With
// TW_CRASH_MODE=fault-in-report the report faults in turn. Test-only: the
// wizard itself has no way to fault on purpose.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "analytics/uAnalyticsTracker.h"
#include "app/win32/WinCrashFilter.h"

namespace {

void Record(const std::string& ALine) {
  const char* path = std::getenv("TW_CRASH_RECORD");
  if (!path) return;
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", ALine.c_str());
    std::fclose(file);
  }
}

void Fault() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

class TRecordingTracker final : public TAnalyticsTracker {
 public:
  void SetClientID(const std::string&) override {}
  void SendEvent(TActionTypes, const std::string&) override {}
  void SendException(const std::string& AMessage) override { Record("exception " + AMessage); }
  void SendCrash(const std::string& AMessage) override {
    Record("crash " + AMessage);
    const char* mode = std::getenv("TW_CRASH_MODE");
    if (mode && std::string(mode) == "fault-in-report") Fault();
  }
  bool WaitUntilSent(std::chrono::milliseconds ABudget) override {
    Record("wait " + std::to_string(ABudget.count()));
    return true;
  }
};

}  // namespace

int main() {
  SetAnalyticsTracker(std::make_unique<TRecordingTracker>());
  InstallCrashFilter(std::chrono::milliseconds(1500));
  Fault();
  Record("survived");
  return 0;
}
