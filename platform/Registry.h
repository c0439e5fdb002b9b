// The registry under HKEY_LOCAL_MACHINE as the wizard uses it: string values
// read and written by key path, e.g. "HKEY_LOCAL_MACHINE\\SOFTWARE\\...\\X_is1".
// Keys and value names compare without regard to case, as Windows does. The
// Windows edition reads the 32-bit view; the Linux edition a hive file in the
// registry export text format (platform/posix/RegistryHive.h). Any thread.
#pragma once

#include <string>

// Reads a string value; false when the key or the value is missing or no string.
bool ReadRegistryString(const std::string& AKeyPath, const std::string& AValueName, std::string& AValue);

// True when the key exists.
bool RegistryKeyExists(const std::string& AKeyPath);

// Writes (adds or replaces) a string value, creating the key as needed. Used
// by the sample installer.
bool WriteRegistryString(const std::string& AKeyPath, const std::string& AValueName, const std::string& AValue);
