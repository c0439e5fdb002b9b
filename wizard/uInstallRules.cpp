/*
 * Joins its arguments into the installer's command line, a registry key path and a program path.
 */
#include "wizard/uInstallRules.h"

#include "platform/TempFiles.h"

std::string InstallerCommandLine(const std::string& APackageFileName) {
  return "\"" + APackageFileName + "\" /VERYSILENT";
}

// An id of "Abc" gives a key ending in "\Abc_is1".
std::string UninstallKey(const std::string& AAppId) {
  return "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + AAppId + "_is1";
}

std::string InstalledProgramPath(const std::string& AInstallFolder, const std::string& AExeName) {
  return AInstallFolder + kPathDelimiter + AExeName;
}
