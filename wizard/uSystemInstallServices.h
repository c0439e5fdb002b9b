// The install services over the platform's own: temporary files, the
// publisher's signature check, process starts, the registry and window
// messages. Both editions use it; only the platform services below differ.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "transfer/uPackageSignature.h"
#include "wizard/uInstallServices.h"

class TSystemInstallServices final : public IInstallServices {
 public:
  // Trusts the keys this build pins.
  TSystemInstallServices();
  explicit TSystemInstallServices(std::vector<TPublisherKey> AKeys);
  ~TSystemInstallServices() override;
  TSystemInstallServices(const TSystemInstallServices&) = delete;
  TSystemInstallServices& operator=(const TSystemInstallServices&) = delete;

  // The file lies in a folder made for it alone (CreatePrivateTempFolder).
  std::string CreateTempPackageFile() override;
  // Closes the checked package first when it is this file, so that it can go,
  // and removes the package's folder with it; a package still in use is left
  // to the next restart, file and folder, and the log says so.
  void DeleteFileIfExists(const std::string& AFileName) override;
  // The check runs on a worker; the verified package stays open, and its
  // handle is the one RunHiddenAndWait takes.
  TPackageCheck CheckPackage(const std::string& AFileName, const std::string& APackageUrl) override;
  // A handle that is not the checked package's raises EOSError: only what was
  // checked may run. -1 runs the command line's own file.
  void RunHiddenAndWait(const std::string& ACommandLine, std::int64_t AHandle) override;
  bool ReadRegistryString(const std::string& AKey, const std::string& AValue, std::string& AData) override;
  bool FileExists(const std::string& AFileName) override;
  void RunProgram(const std::string& ACommandLine) override;
  void PostWindowMessage(std::int64_t AWindow, std::uint32_t AMessage) override;

 private:
  std::vector<TPublisherKey> FKeys;
  // A close may delete the package on the UI thread while the installer runs
  // from it on a worker: the run holds its own reference until it ends.
  std::mutex FLock;
  std::shared_ptr<TVerifiedPackage> FPackage;
  // Each package file made here and the folder made for it.
  std::map<std::string, std::string> FPackageFolders;
};
