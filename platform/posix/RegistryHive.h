// The Linux edition's registry: a hive file in the Windows registry export
// text format ("Windows Registry Editor Version 5.00", "[key]",
// "\"name\"=\"value\""), behind platform/Registry.h. Any thread; one writer at a time.
#pragma once

#include <string>

#include "platform/Registry.h"

// The hive: MI_REGISTRY_FILE when set, else a fixed per-user file.
std::string RegistryFilePath();

// The services of platform/Registry.h on the hive file AHivePath: reading a
// missing file or one that is no hive finds nothing; a write creates the
// file and its folder as needed and replaces the file atomically, but never
// overwrites a file that is no hive. A write of a key, name or value holding a
// line break is refused (false), with the file untouched; an editor's UTF-16
// file is written back as UTF-16.
bool ReadRegistryString(const std::string& AKeyPath, const std::string& AValueName, std::string& AValue,
                        const std::string& AHivePath);
bool RegistryKeyExists(const std::string& AKeyPath, const std::string& AHivePath);
bool WriteRegistryString(const std::string& AKeyPath, const std::string& AValueName, const std::string& AValue,
                         const std::string& AHivePath);
