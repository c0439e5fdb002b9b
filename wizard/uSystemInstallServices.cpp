#include "wizard/uSystemInstallServices.h"

#include "platform/DebugLog.h"
#include "platform/Exception.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "platform/WindowMessage.h"
#include "wizard/uWorkerWait.h"

TSystemInstallServices::TSystemInstallServices() : TSystemInstallServices(PinnedPublisherKeys()) {}

TSystemInstallServices::TSystemInstallServices(std::vector<TPublisherKey> AKeys) : FKeys(std::move(AKeys)) {}

TSystemInstallServices::~TSystemInstallServices() = default;

std::string TSystemInstallServices::CreateTempPackageFile() {
  // A folder of its own that only administrators may write, so that nobody
  // can place a DLL beside the package that its loader would take when it
  // runs elevated; the file is made in it exclusively and owner-only, so
  // nothing can be planted or swapped under its name before the run either.
  const std::string folder = CreatePrivateTempFolder("tw_");
  try {
    const std::string file = CreateUniqueTempFile("tw_", ".exe", folder);
    std::lock_guard guard(FLock);
    FPackageFolders[file] = folder;
    return file;
  } catch (...) {
    RemoveFolderNowOrAtRestart(folder);
    throw;
  }
}

void TSystemInstallServices::DeleteFileIfExists(const std::string& AFileName) {
  std::string folder;
  {
    std::lock_guard guard(FLock);
    // Windows keeps an open file from being deleted.
    if (FPackage && FPackage->Stream() && FPackage->Stream()->Path() == AFileName) FPackage.reset();
    if (const auto made = FPackageFolders.find(AFileName); made != FPackageFolders.end()) folder = made->second;
  }
  if (folder.empty()) {
    ::DeleteFileIfExists(AFileName);
    return;
  }
  // The package still running (the wizard closed while it installs) cannot
  // go now; the system removes it and its folder at the next restart.
  const TRemoval file = DeleteFileNowOrAtRestart(AFileName);
  if (file == TRemoval::rmFailed) return;
  const TRemoval place = RemoveFolderNowOrAtRestart(folder);
  if (file == TRemoval::rmAtRestart || place == TRemoval::rmAtRestart)
    WriteDebugLog("in use, left for deletion at the next restart: " + AFileName + " and its folder " + folder);
  // Still known while anything waits for the restart: a later call, once the
  // package has ended, removes both at once.
  if (file != TRemoval::rmGone || place != TRemoval::rmGone) return;
  std::lock_guard guard(FLock);
  FPackageFolders.erase(AFileName);
}

TPackageCheck TSystemInstallServices::CheckPackage(const std::string& AFileName, const std::string& APackageUrl) {
  // The signature fetch can take as long as a request may; the window stays alive meanwhile.
  auto package = std::make_shared<TVerifiedPackage>();
  RunOnWorkerHandlingMessages([this, &package, &AFileName, &APackageUrl] {
    *package = VerifyDownloadedPackage(AFileName, APackageUrl, FKeys);
  });

  TPackageCheck check;
  if (!package->Verified()) {
    check.ErrorMessage = package->ErrorMessage();
    check.FailureTag = package->FailureTag();
    return check;
  }
  check.Verified = true;
  check.Handle = static_cast<std::int64_t>(package->Stream()->NativeHandle());
  std::lock_guard guard(FLock);
  FPackage = std::move(package);
  return check;
}

void TSystemInstallServices::RunHiddenAndWait(const std::string& ACommandLine, std::int64_t AHandle) {
  std::shared_ptr<TVerifiedPackage> package;
  if (AHandle != -1) {
    std::lock_guard guard(FLock);
    if (FPackage && static_cast<std::int64_t>(FPackage->Stream()->NativeHandle()) == AHandle) package = FPackage;
  }
  if (AHandle != -1 && !package) throw EOSError("The checked installation package is no longer open", 6);
  const TProcessResult result = ::RunHiddenAndWait(ACommandLine, package ? package->Stream() : nullptr);
  // A package that cannot even start has installed nothing: that is a failure.
  if (!result.Started) throw EOSError(SysErrorMessage(result.StartError), result.StartError);
  // Any exit code counts as a finished installation; only a lost one is an error.
  if (!result.ExitCodeRead) throw EOSError(SysErrorMessage(result.WaitError), result.WaitError);
}

bool TSystemInstallServices::ReadRegistryString(const std::string& AKey, const std::string& AValue,
                                                std::string& AData) {
  return ::ReadRegistryString(AKey, AValue, AData);
}

bool TSystemInstallServices::FileExists(const std::string& AFileName) { return ::FileExists(AFileName); }

void TSystemInstallServices::RunProgram(const std::string& ACommandLine) { ::RunProgram(ACommandLine); }

void TSystemInstallServices::PostWindowMessage(std::int64_t AWindow, std::uint32_t AMessage) {
  ::PostWindowMessage(static_cast<std::uint64_t>(AWindow), AMessage, 0, 0);
}
