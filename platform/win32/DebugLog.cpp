/*
 * Writes one UTF-8 line, prefixed and newline-terminated, to the Windows debug output.
 */
#include "platform/DebugLog.h"

#include <windows.h>

#include "platform/win32/WinText.h"

void WriteSystemDebugLog(const std::string& ALine) {
  OutputDebugStringW(Utf8ToWide("QuaylineManagerSetup: " + ALine + "\n").c_str());
}
