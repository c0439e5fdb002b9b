// Small diagnostic services: version texts of an executable, the volume serial
// the default analytics client id is derived from, and the crash hook. The
// rules are pure; the services read the system through platform/ (the version
// block, the volumes, files). Main thread in this system, safe on any.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/VersionBlock.h"
#include "platform/Volumes.h"

class TObject;
class TAnalyticsTracker;

// Version text of the named file (own executable when empty): "%d.%d.%d (%s: %d)"
// with "Build" when ABuild, else "%d.%d.%d.%d"; "File not found: %s" for a missing
// file; empty when the file carries no (or a too short) version block.
std::string GetFileVersionText(const std::string& AFileName, bool ABuild);
// The rule of the version text over what the file's block gave (nothing: no block).
std::string FileVersionText(const std::optional<TFileVersion>& AVersion, bool ABuild);

// Serial of the system's first fixed drive as exactly 8 upper-case hex digits.
std::string GetSystemVolumeSerial();

// What the volume serial rule asks of the system: platform/Volumes.h, or fakes.
struct TVolumeQueries {
  std::function<std::uint32_t()> LogicalDriveMask;
  std::function<TDriveType(char ALetter)> DriveTypeOf;
  std::function<bool(char ALetter, std::uint32_t& ASerial)> VolumeSerialOf;
};
// The rule: walk the existing drives A to Z and take the first fixed one; with
// none, the first existing one; with no drive at all, C. Its serial formatted,
// or zeros when its volume information cannot be read.
std::string SystemVolumeSerialOf(const TVolumeQueries& AVolumes);

// A 32-bit serial as exactly 8 upper-case hex digits, leading zeros kept.
std::string FormatVolumeSerial(std::uint32_t ASerial);

class TExceptionHandler {
 public:
  // The application's exception hook: reports E's class name as a fatal
  // exception hit of the analytics tracker; shows nothing, raises nothing.
  static void OnException(TObject* ASender, const std::exception& E);
  // The same rule over a given way to the tracker, which may raise when no
  // tracker can be made.
  static void ReportTo(const std::function<TAnalyticsTracker*()>& ATracker, const std::exception& E) noexcept;
  // A fault outside C++ exceptions (an access violation) that ends the
  // process: reports AClassName the same way, lets held hits go and gives
  // them at most ABudget to leave. Raises nothing; the caller ends the process.
  static void OnFatalFault(const std::string& AClassName, std::chrono::milliseconds ABudget) noexcept;
};
