/*
 * Binds the rules for version text, volume serial and crash report to the running system's files,
 * drives and tracker.
 */
#include "diagnostics/uLog.h"

#include "analytics/uAnalyticsTracker.h"
#include "platform/TempFiles.h"

std::string GetFileVersionText(const std::string& AFileName, bool ABuild) {
  const std::string path = AFileName.empty() ? OwnExecutablePath() : AFileName;
  if (!FileExists(path)) return "File not found: " + path;
  return FileVersionText(ReadFileVersion(path), ABuild);
}

std::string GetSystemVolumeSerial() {
  return SystemVolumeSerialOf(TVolumeQueries{&LogicalDriveMask, &DriveTypeOf, &VolumeSerialOf});
}

// Passes the getter, not its result, so that a raise from it lands in ReportTo's catch.
void TExceptionHandler::OnException(TObject* /*ASender*/, const std::exception& E) {
  ReportTo(&GetAnalyticsTracker, E);
}
