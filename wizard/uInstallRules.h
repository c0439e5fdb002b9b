// How the downloaded package is run and where the installed application is
// found afterwards: the installer's silent switch and the uninstall key its
// installer leaves behind. Pure functions of their arguments.
#pragma once

#include <string>

// The registry value under the uninstall key that holds the install folder.
inline constexpr const char* kAppPathValue = "Inno Setup: App Path";

// The command line the package runs with: its path quoted, so that a temporary
// folder with blanks in its name stays one argument, and the silent switch.
std::string InstallerCommandLine(const std::string& APackageFileName);

// The product's uninstall key, under HKEY_LOCAL_MACHINE.
std::string UninstallKey(const std::string& AAppId);

// The application's program in the install folder, joined with the edition's
// path delimiter.
std::string InstalledProgramPath(const std::string& AInstallFolder, const std::string& AExeName);
