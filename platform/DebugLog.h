// The program's diagnostic log: short lines about what happened behind the
// user's back (a file left for the next restart, ...), for whoever watches:
// the system's debug output on Windows (a debugger, DebugView), standard
// error on Linux. Tests put a sink of their own in its place. Any thread.
#pragma once

#include <functional>
#include <string>

using TDebugLogSink = std::function<void(const std::string& ALine)>;

void WriteDebugLog(const std::string& ALine);
// Replaces where the lines go and hands back the sink it replaces; an empty
// sink restores the edition's own.
TDebugLogSink SetDebugLogSink(TDebugLogSink ASink);

// The edition's own destination. Implemented once per edition.
void WriteSystemDebugLog(const std::string& ALine);
