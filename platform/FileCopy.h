// Copying a whole file into an open file stream, the fastest way the system
// offers (inside the kernel on Linux), or through the program for a caller
// that looks at every byte. Implemented once per edition. Blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class TFileStream;

// Appends the regular file ASource at ADestination's position. False when the
// source cannot be opened or is no regular file, or a read or write fails;
// what was copied until then stays.
bool CopyFileInto(const std::string& ASource, TFileStream& ADestination);

// Each piece of the file, in file order, as it passes on its way to the copy.
using TCopiedPiece = std::function<void(const char* AData, std::size_t ACount)>;
// The same, but the bytes pass through the program and AOnPiece sees each
// before it is written: one pass for a caller that must read the whole file
// anyway, where a kernel copy would need a second pass to read the copy back.
bool CopyFileInto(const std::string& ASource, TFileStream& ADestination, const TCopiedPiece& AOnPiece);

// Whether the plain CopyFileInto copies inside the kernel, without the
// program's reads and writes (Linux); where it does not (Windows), a caller
// that looks at every byte loses nothing by copying through the program.
bool KernelCopiesFiles();

// The last ACount bytes of the regular file APath (the whole of a shorter
// one), the file opened as CopyFileInto opens it. False when it cannot be
// opened or read, or is no regular file.
bool ReadFileTail(const std::string& APath, std::size_t ACount, std::string& ATail);
