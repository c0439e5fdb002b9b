// Copying a whole file into an open file stream, the fastest way the system
// offers (inside the kernel on Linux). Implemented once per edition. Blocks.
#pragma once

#include <string>

class TFileStream;

// Appends the regular file ASource at ADestination's position. False when the
// source cannot be opened or is no regular file, or a read or write fails;
// what was copied until then stays.
bool CopyFileInto(const std::string& ASource, TFileStream& ADestination);
