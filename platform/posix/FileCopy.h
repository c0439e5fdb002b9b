// Copies a whole file into an open descriptor, inside the kernel where the
// system offers it (copy_file_range, else sendfile), else through a buffer.
// The Linux edition's plain CopyFileInto (platform/FileCopy.h) is this.
#pragma once

#include <string>

// Appends the regular file ASource at ADestination's position. False, with
// errno set, when the source cannot be opened or is no regular file, or a
// read or write fails; what was copied until then stays.
bool CopyFileToDescriptor(const std::string& ASource, int ADestination);
