#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "WizardFixture.h"
#include "analytics/curl/uAnalyticsHttpClient.h"
#include "content/IXmlReader.h"
#include "content/uAddsDownloader.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtMessageLoop.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

TRecordingTracker* gTracker = nullptr;

// Fails a hung test with its name instead of letting CTest's time-out kill the
// whole suite without a word.
class TWatchdog : public ::testing::EmptyTestEventListener {
 public:
  ~TWatchdog() override { Disarm(); }
  void OnTestStart(const ::testing::TestInfo& info) override {
    Disarm();
    FName = std::string(info.test_suite_name()) + "." + info.name();
    FArmed = true;
    FThread = std::thread([this] {
      std::unique_lock lock(FLock);
      if (!FWake.wait_for(lock, std::chrono::seconds(120), [this] { return !FArmed; })) {
        std::fprintf(stderr, "\n%s hung for 120 s; giving up\n", FName.c_str());
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  void OnTestEnd(const ::testing::TestInfo&) override { Disarm(); }

 private:
  void Disarm() {
    {
      std::lock_guard guard(FLock);
      FArmed = false;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
  }
  std::mutex FLock;
  std::condition_variable FWake;
  bool FArmed = false;
  std::string FName;
  std::thread FThread;
};

}  // namespace

TRecordingTracker& Tracker() { return *gTracker; }

int main(int argc, char** argv) {
  // Test discovery runs us without the test environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  TQtApplication application(argc, argv);
  // Forms come and go; closing one must not end the application.
  TQtApplication::setQuitOnLastWindowClosed(false);
  // The ad fetches hand their ads over through it, as in the program.
  TQtMessageLoop messageLoop;
  SetMessageLoop(&messageLoop);
  // As the program does: a real tracker (the collector test makes one) posts through libcurl.
  SetAnalyticsClientFactory(&CreateCurlAnalyticsClient);
  // The edition's reader and decoder, installed as the program installs them.
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  TQtPictureDecoder pictureDecoder;
  SetPictureDecoder(&pictureDecoder);
  // Before any form exists, so no real tracker is ever made.
  auto tracker = std::make_unique<TRecordingTracker>();
  gTracker = tracker.get();
  SetAnalyticsTracker(std::move(tracker));
  ::testing::UnitTest::GetInstance()->listeners().Append(new TWatchdog);
  const int result = RUN_ALL_TESTS();
  FreeAddsDownloader();
  SetMessageLoop(nullptr);
  return result;
}
