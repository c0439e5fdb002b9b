// The Linux edition's file primitives behind platform/TempFiles.h, for the
// Linux-only code that works with descriptors. Any thread.
#pragma once

#include <string>

// Creates a new unique file like CreateUniqueTempFile, but leaves it open:
// returns its descriptor (read and write, close-on-exec; the caller closes it)
// and sets APath. Raises EOSError.
int OpenUniqueTempFile(const std::string& APrefix, const std::string& AExtension, std::string& APath,
                       const std::string& ADirectory);

// Opens APath for writing as a new file (O_CREAT|O_EXCL|O_NOFOLLOW, AMode) and
// returns the descriptor, or -1 with errno set. A file or link already at that
// name makes it fail rather than be followed or reused.
int CreateExclusiveFile(const std::string& APath, int AMode = 0600);
