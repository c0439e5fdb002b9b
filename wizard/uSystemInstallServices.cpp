#include "wizard/uSystemInstallServices.h"

#include <exception>
#include <thread>

#include "platform/Exception.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "platform/WindowMessage.h"

TSystemInstallServices::TSystemInstallServices() : TSystemInstallServices(PinnedPublisherKeys()) {}

TSystemInstallServices::TSystemInstallServices(std::vector<TPublisherKey> AKeys) : FKeys(std::move(AKeys)) {}

TSystemInstallServices::~TSystemInstallServices() = default;

std::string TSystemInstallServices::CreateTempPackageFile() {
  // Made here, exclusively and owner-only, so nobody can plant a file or a
  // link under the name between now and the run of the package.
  return CreateUniqueTempFile("tw_", ".exe");
}

void TSystemInstallServices::DeleteFileIfExists(const std::string& AFileName) {
  {
    std::lock_guard guard(FLock);
    // Windows keeps an open file from being deleted.
    if (FPackage && FPackage->Stream() && FPackage->Stream()->Path() == AFileName) FPackage.reset();
  }
  ::DeleteFileIfExists(AFileName);
}

TPackageCheck TSystemInstallServices::CheckPackage(const std::string& AFileName, const std::string& APackageUrl) {
  // The signature fetch can take as long as a request may; the window stays alive meanwhile.
  auto package = std::make_shared<TVerifiedPackage>();
  std::exception_ptr failure;
  bool ended = false;
  std::mutex endLock;
  std::thread worker([&] {
    try {
      *package = VerifyDownloadedPackage(AFileName, APackageUrl, FKeys);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard guard(endLock);
      ended = true;
    }
    // Wakes the wait below.
    MessageLoop().Post([] {});
  });
  WaitHandlingMessages([&] {
    std::lock_guard guard(endLock);
    return ended;
  });
  worker.join();
  if (failure) std::rethrow_exception(failure);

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
