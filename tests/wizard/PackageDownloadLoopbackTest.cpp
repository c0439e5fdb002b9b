// The form's download service over the downloader and the real
// transport, against a loopback server: the file arrives with progress, a
// failing address ends after the retry window with its countdown reported,
// and a cancel from inside the wait ends the download at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wizard/uPackageDownload.h"
#include "fixtures/TestServer.h"

namespace {

// Downloads over real HTTP from a local test server into a temporary folder, to check the
// service's result text, its progress reports and the file it leaves. Recorder splits the reports
// in two: those with seconds left go to RetryReports, the others to Readed. A test sets a route on
// the server, runs Download, which returns when the transfer has ended, and then reads the two
// lists.
class PackageDownloadLoopback : public ::testing::Test {
 protected:
  // Short intervals keep the retry countdown and the progress reports quick, as these tests run in
  // real time.
  PackageDownloadLoopback() {
    Service.SetRetryTickInterval(20);
    Service.SetProgressInterval(10);
  }

  std::string Target() const { return Folder.filePath(QStringLiteral("tw_1.exe")).toStdString(); }
  std::string Body(std::size_t ASize) const {
    std::string body(ASize, '\0');
    // The alphabet repeats every 26 bytes, so index 26 is 'a' again. A lost or misplaced block of
    // 4096 bytes shifts the letters by 14 and shows up in a comparison.
    for (std::size_t i = 0; i < ASize; ++i) body[i] = static_cast<char>('a' + i % 26);
    return body;
  }

  fixtures::TestServer Server;
  QTemporaryDir Folder;
  TPackageDownload Service;
  std::vector<std::optional<int>> RetryReports;
  std::vector<std::int32_t> Readed;

  TDownloadProgress Recorder(std::function<void()> AOnBytes = {}) {
    // The total comes first and is ignored here. A report with seconds left counts as a retry
    // report only, so its byte count never reaches Readed.
    return [this, AOnBytes](std::int32_t, std::int32_t AReaded, std::optional<int> ARetry) {
      if (ARetry) {
        RetryReports.push_back(ARetry);
        return;
      }
      Readed.push_back(AReaded);
      // The callback waits for the first real bytes; a count of zero or below is recorded but does
      // not call it.
      if (AReaded > 0 && AOnBytes) AOnBytes();
    };
  }
};

TEST_F(PackageDownloadLoopback, DownloadsTheFileReportingItsProgress) {
  const std::string body = Body(256 * 1024);
  Server.Set("/package", fixtures::Route{.Body = body});
  const std::string error = Service.Download(Server.Url("/package"), Target(), 30, Recorder());
  EXPECT_EQ(error, "");
  QFile file(QString::fromStdString(Target()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 262144 bytes each.
  EXPECT_TRUE(file.readAll().toStdString() == body);
  ASSERT_FALSE(Readed.empty());
  EXPECT_EQ(Readed.back(), static_cast<std::int32_t>(body.size()));
  EXPECT_TRUE(RetryReports.empty());
}

TEST_F(PackageDownloadLoopback, AFailingAddressEndsAfterTheRetryWindowCountingDown) {
  Server.Set("/missing", fixtures::Route{.Body = "gone", .Status = 404});
  const std::string error = Service.Download(Server.Url("/missing"), Target(), 2, Recorder());
  EXPECT_NE(error, "");
  // The whole list is compared: a window of 2 must report 2, 1 and 0, once each and in that order.
  EXPECT_EQ(RetryReports, (std::vector<std::optional<int>>{2, 1, 0}));
}

TEST_F(PackageDownloadLoopback, ACancelFromInsideTheWaitEndsTheDownloadAtOnce) {
  const std::string body = Body(1024 * 1024);
  // The 1048576 bytes go out as 256 chunks of 4096 with 10 ms between them, about two and a half
  // seconds in all, which leaves time to cancel midway.
  Server.Set("/package", fixtures::Route{.Body = body,
                                         .FaultMode = fixtures::Fault::Drip,
                                         .DripChunk = 4096,
                                         .DripDelay = std::chrono::milliseconds(10)});
  bool cancelled = false;
  const std::string error = Service.Download(Server.Url("/package"), Target(), 30, Recorder([&] {
                                               // std::exchange returns the old value, so only the
                                               // first report with bytes calls Cancel, and later
                                               // ones do nothing.
                                               if (!std::exchange(cancelled, true)) Service.Cancel();
                                             }));
  EXPECT_TRUE(cancelled);
  // A cancel is not an error: the text is empty, just as after a success, so the missing file is
  // what tells the two apart.
  EXPECT_EQ(error, "");
  ASSERT_FALSE(Readed.empty());
  EXPECT_LT(Readed.back(), static_cast<std::int32_t>(body.size()));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Target())));
  // Outside a download there is nothing to stop.
  Service.Cancel();
  Service.Stop();
}

}  // namespace
