// The registry, stood in for by a hive file in the Windows registry export text
// format ("Windows Registry Editor Version 5.00", "[key]", "\"name\"=\"value\"").
#pragma once

#include <QString>

// The hive: MI_REGISTRY_FILE when set, else a fixed per-user file.
QString RegistryFilePath();

// Reads a string value; false when the hive, the key or the value is missing.
// keyPath is e.g. "HKEY_LOCAL_MACHINE\\SOFTWARE\\...\\X_is1"; keys compare
// without regard to case, as Windows does.
bool ReadRegistryString(const QString& keyPath, const QString& valueName, QString& value,
                        const QString& hivePath = RegistryFilePath());

// True when the key exists in the hive.
bool RegistryKeyExists(const QString& keyPath, const QString& hivePath = RegistryFilePath());

// Writes (adds or replaces) a string value, creating the hive and the key as
// needed; the file is replaced atomically. Used by the sample installer. False,
// with the file untouched, for a key, name or value that holds a line break.
bool WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value,
                         const QString& hivePath = RegistryFilePath());
