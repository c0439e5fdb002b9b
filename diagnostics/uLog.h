// Small diagnostic services: version texts of an executable, the volume serial
// the default analytics client id is derived from, and the crash hook.
#pragma once

#include <QString>
#include <exception>

class QObject;

// Version text of the named file (own executable when empty): "%d.%d.%d (%s: %d)"
// with "Build" when ABuild, else "%d.%d.%d.%d"; "File not found: %s" for a missing
// file; empty when the file carries no (or a too short) version block.
QString GetFileVersionText(const QString& AFileName, bool ABuild);

// Serial of the root file system as exactly 8 upper-case hex digits.
QString GetSystemVolumeSerial();

// A 32-bit serial as exactly 8 upper-case hex digits, leading zeros kept.
QString FormatVolumeSerial(quint32 ASerial);

class TExceptionHandler {
 public:
  // Reports the exception's class name as a fatal exception hit; shows nothing.
  static void OnException(QObject* Sender, const std::exception& E);
};
