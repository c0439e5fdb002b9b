// The user's confirmed cancel of a running download over the loopback server:
// it ends the download at once, from a plain click or after a question that
// kept its own event loop running, deletes the file and records no failure; a
// declined question changes nothing.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "TransferTestSupport.h"
#include "fixtures/TestServer.h"
#include "transfer/MI.Downloader.h"

using fixtures::Fault;
using fixtures::Route;
using fixtures::TestServer;
using transfer_test::PumpEvents;
using transfer_test::TrackerScope;

namespace {

struct CancelCase {
  const char* Name;
  bool Confirmed;  // the user's answer to the cancel question
  int QuestionMs;  // how long the question keeps its own event loop running
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.Name; }

class CancelTest : public testing::TestWithParam<CancelCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(dir.isValid());
    // Part of the body, then nothing: only a stop ends the download.
    server.Set("/pkg", Route{.Body = std::string(300000, 'p'), .FaultMode = Fault::Stall, .FaultAfter = 50000});
  }
  void TearDown() override {
    server.ReleaseStalls();
    PumpEvents(std::chrono::milliseconds(20));
  }

  TrackerScope tracker;
  TestServer server;
  QTemporaryDir dir;
};

TEST_P(CancelTest, OnlyAConfirmedCancelEndsTheDownload) {
  const CancelCase& c = GetParam();
  const std::string target = dir.filePath("tw_package.exe").toStdString();
  std::string error;
  TDownloader downloader(server.Url("/pkg"), target);
  bool asked = false, stoppedByTest = false, fileWhileRunning = false;
  QObject timers;
  downloader.SetErrorStr(&error)->SetProgressInterval(0)->SetProgressCallback(
      [&](TObject*, std::int32_t, std::int32_t readed) {
        if (asked || readed <= 0) return;
        asked = true;
        fileWhileRunning = QFile::exists(QString::fromStdString(target));
        // The click comes as an event of its own, as the user's does.
        QTimer::singleShot(0, &timers, [&] {
          if (c.QuestionMs > 0) {
            QEventLoop question;
            QTimer::singleShot(c.QuestionMs, &question, &QEventLoop::quit);
            question.exec();
          }
          if (c.Confirmed) downloader.Cancel();
          // A download that was not cancelled goes on until the test stops it.
          QTimer::singleShot(c.Confirmed ? 10000 : 300, &timers, [&] {
            stoppedByTest = true;
            downloader.StopDownload();
          });
        });
      });
  downloader.StartDownload();

  EXPECT_TRUE(asked);
  EXPECT_TRUE(fileWhileRunning);
  EXPECT_EQ(stoppedByTest, !c.Confirmed);
  EXPECT_EQ(server.CountFor("/pkg"), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
  EXPECT_EQ(error, "") << "a cancel records no failure";
  EXPECT_TRUE(tracker->Exceptions().isEmpty());
  // After the end a late cancel finds nothing to stop.
  downloader.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Answers, CancelTest,
                         testing::Values(CancelCase{"Confirmed", true, 0},
                                         CancelCase{"ConfirmedAfterAQuestionWithItsOwnLoop", true, 150},
                                         CancelCase{"Declined", false, 0}),
                         [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.Name); });

}  // namespace
