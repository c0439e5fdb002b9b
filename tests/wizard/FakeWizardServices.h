// Fakes of the form's services for tests of the portable form: a download
// that runs a script in place of a transfer, and system services that record
// what they are asked and answer from their fields. The installer runs on the
// form's worker thread: everything it records goes through the lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "wizard/uAdSource.h"
#include "wizard/uDownloadService.h"
#include "wizard/uInstallServices.h"

namespace fixtures {

class TScriptedDownload final : public IDownloadService {
 public:
  std::string Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                       const TDownloadProgress& AProgress) override {
    Urls.push_back(AUrl);
    FileNames.push_back(AFileName);
    RetryTimeout = ARetryTimeout;
    return Script ? Script(AProgress) : std::string();
  }
  void Cancel() override { ++Cancels; }
  void Stop() override { ++Stops; }

  // What the download does while it runs (reports, clicks); answers its error text.
  std::function<std::string(const TDownloadProgress& AProgress)> Script;
  std::vector<std::string> Urls, FileNames;
  int RetryTimeout = 0;
  int Cancels = 0;
  int Stops = 0;
};

class TFakeInstallServices final : public IInstallServices {
 public:
  std::string CreateTempPackageFile() override {
    if (NoTempFile) throw EOSError("The disk is full", 112);
    const std::string name = "tmp/tw_" + std::to_string(++FTempFiles) + ".exe";
    Record("create " + name);
    return name;
  }
  void DeleteFileIfExists(const std::string& AFileName) override { Record("delete " + AFileName); }
  TPackageCheck CheckPackage(const std::string& AFileName, const std::string& APackageUrl) override {
    Record("check " + AFileName + " from " + APackageUrl);
    return Check;
  }
  void RunHiddenAndWait(const std::string& ACommandLine, std::int64_t AHandle) override {
    Record("install " + ACommandLine + " handle " + std::to_string(AHandle));
    if (!InstallerError.empty()) throw EOSError(InstallerError, 5);
  }
  bool ReadRegistryString(const std::string& AKey, const std::string& AValue, std::string& AData) override {
    const auto found = Registry.find(AKey + "|" + AValue);
    if (found == Registry.end()) return false;
    AData = found->second;
    return true;
  }
  bool FileExists(const std::string& AFileName) override { return Files.count(AFileName) != 0; }
  void RunProgram(const std::string& ACommandLine) override { Record("run " + ACommandLine); }
  void PostWindowMessage(std::int64_t AWindow, std::uint32_t AMessage) override {
    Record("post " + std::to_string(AMessage) + " to " + std::to_string(AWindow));
  }

  std::vector<std::string> Log() const {
    std::lock_guard guard(FLock);
    return FLog;
  }

  bool NoTempFile = false;
  TPackageCheck Check{true, "", "", 7};
  std::string InstallerError;
  // "<key>|<value>" to the value's data.
  std::map<std::string, std::string> Registry;
  std::set<std::string> Files;

 private:
  void Record(const std::string& AEntry) {
    std::lock_guard guard(FLock);
    FLog.push_back(AEntry);
  }

  mutable std::mutex FLock;
  std::vector<std::string> FLog;
  int FTempFiles = 0;
};

// Ads in memory with a cursor; the view fetches and opened targets are recorded.
class TListAdSource final : public IAdSource {
 public:
  void DownloadAndCacheAds(const std::string& AZoneUrl, int ACount) override {
    Fetches.push_back(AZoneUrl + " x" + std::to_string(ACount));
  }
  bool HasAds() override { return !Ads.empty(); }
  void Reset() override { FCursor = 0; }
  bool GetNextAdd(TAdView& AAd) override {
    if (FCursor >= Ads.size()) return false;
    AAd = Ads[FCursor++];
    return true;
  }
  void Clear() override { Ads.clear(); }
  void CountView(const std::string& AUrl) override {
    Views.push_back(AUrl);
    if (AUrl == FailingView) throw EOSError("The view fetch failed", 12029);
  }
  void OpenAd(const std::string& AUrl) override { Opened.push_back(AUrl); }

  std::vector<TAdView> Ads;
  std::string FailingView;
  std::vector<std::string> Fetches, Views, Opened;

 private:
  std::size_t FCursor = 0;
};

}  // namespace fixtures
