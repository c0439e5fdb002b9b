// Trace lines shared by the Windows sample installer and sample application:
// one line per event, appended to MI_TRACE_FILE (else to `fallback`), so a
// driver sees what happened even when no window can be looked at.
#pragma once

#include <string>

// The value of an environment variable, empty when it is not set.
std::wstring EnvironmentValue(const wchar_t* name);

// The folder of this program's own file, without a trailing backslash.
std::wstring OwnFolder();

// Appends "<ISO time> <event> pid=<pid><suffix>" and a line end as UTF-8.
// Several processes append to one file, so each line is written in one call.
void Trace(const std::wstring& fallback, const std::wstring& event, const std::wstring& suffix);
