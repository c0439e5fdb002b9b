// What the download-and-install sequence asks of the system besides the
// download: the package file, its signature check, running the installer,
// finding and starting the installed application, and the running
// application's window. The edition implements it over its platform services;
// tests give fakes.
#pragma once

#include <cstdint>
#include <string>

// The signature check's verdict on a downloaded package.
struct TPackageCheck {
  bool Verified = false;
  // The warning for the user and the analytics tag; empty when verified.
  std::string ErrorMessage;
  std::string FailureTag;
  // The checked package, opened, that the installer runs from (-1: its path).
  std::int64_t Handle = -1;
};

class IInstallServices {
 public:
  virtual ~IInstallServices() = default;
  // A new, empty, owner-only file for the package; raises EOSError with the
  // system's text when none can be made.
  virtual std::string CreateTempPackageFile() = 0;
  virtual void DeleteFileIfExists(const std::string& AFileName) = 0;
  // UI thread: checks the publisher's signature, handling messages meanwhile.
  virtual TPackageCheck CheckPackage(const std::string& AFileName, const std::string& APackageUrl) = 0;
  // Worker thread: runs ACommandLine hidden and waits for its end; raises
  // EOSError when it cannot start or its end cannot be observed.
  virtual void RunHiddenAndWait(const std::string& ACommandLine, std::int64_t AHandle) = 0;
  // The string value AValue under the machine-wide key AKey; false when either is missing.
  virtual bool ReadRegistryString(const std::string& AKey, const std::string& AValue, std::string& AData) = 0;
  virtual bool FileExists(const std::string& AFileName) = 0;
  // Starts ACommandLine shown, without waiting; a failure is not reported.
  virtual void RunProgram(const std::string& ACommandLine) = 0;
  // Posts AMessage with both parameters 0 to a window that may not exist.
  virtual void PostWindowMessage(std::int64_t AWindow, std::uint32_t AMessage) = 0;
};
