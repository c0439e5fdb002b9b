/*
 * Implements a file stream over a Win32 handle that is kept as an integer in FHandle. The two
 * factories create or open the file and hand the handle to a new TFileStream, which owns it until
 * Close or the destructor releases it. Read, Write and Seek share the handle's one file position.
 * Failures to open, read, write, seek or size are thrown as exceptions that name the path.
 */
#include "platform/FileStream.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/Exception.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

namespace {

HANDLE AsHandle(std::intptr_t AHandle) { return reinterpret_cast<HANDLE>(AHandle); }

// Reads GetLastError itself, so it has to run right after the failed call, before another system
// call replaces the thread's error number.
std::string Failure(const std::string& AWhat, const std::string& APath) {
  return AWhat + " " + APath + ": " + WindowsErrorText(GetLastError());
}

}  // namespace

std::unique_ptr<TFileStream> TFileStream::CreateExclusive(const std::string& APath) {
  // CREATE_NEW never opens what is there, a link included; the temporary
  // folder's inherited access list keeps the file the user's own.
  HANDLE handle = CreateFileW(Utf8ToWide(APath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw EFCreateError(Failure("Cannot create file", APath));
  return std::unique_ptr<TFileStream>(new TFileStream(APath, reinterpret_cast<std::intptr_t>(handle)));
}

std::unique_ptr<TFileStream> TFileStream::OpenRead(const std::string& APath) {
  // No write sharing: while the stream is open nobody can change the file.
  // The link itself is opened, and refused, rather than followed.
  HANDLE handle = CreateFileW(Utf8ToWide(APath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw EFOpenError(Failure("Cannot open file", APath));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    // No TFileStream owns the handle yet, so it is closed by hand before the throw. The message
    // has a fixed reason because a refused link or folder leaves no system error to quote.
    CloseHandle(handle);
    throw EFOpenError("Cannot open file " + APath + ": not a regular file");
  }
  return std::unique_ptr<TFileStream>(new TFileStream(APath, reinterpret_cast<std::intptr_t>(handle)));
}

TFileStream::~TFileStream() { Close(); }

void TFileStream::Close() {
  // Zero counts as closed too. The handle is then set to invalid, so a second Close, or the
  // destructor after an explicit Close, does nothing.
  if (FHandle != reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE) && FHandle != 0) CloseHandle(AsHandle(FHandle));
  FHandle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

std::size_t TFileStream::Read(void* ABuffer, std::size_t ACount) {
  std::size_t total = 0;
  auto* bytes = static_cast<char*>(ABuffer);
  while (total < ACount) {
    // ReadFile counts in a 32-bit DWORD, so a large request goes in pieces of at most 2^30 bytes:
    // 2.5 GiB takes reads of 1, 1 and 0.5 GiB when each is filled.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(ACount - total, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(AsHandle(FHandle), bytes + total, wanted, &read, nullptr))
      throw EReadError(Failure("Cannot read file", FPath));
    // Zero bytes means the end of the file: the caller gets a count below ACount, not an
    // exception.
    if (read == 0) break;
    total += read;
  }
  return total;
}

void TFileStream::Write(const void* ABuffer, std::size_t ACount) {
  std::size_t total = 0;
  const auto* bytes = static_cast<const char*>(ABuffer);
  while (total < ACount) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(ACount - total, 1u << 30));
    DWORD written = 0;
    // A call that succeeds but writes nothing counts as a failure too, or the loop might never
    // end.
    if (!WriteFile(AsHandle(FHandle), bytes + total, wanted, &written, nullptr) || written == 0)
      throw EWriteError(Failure("Cannot write file", FPath));
    total += written;
  }
}

std::int64_t TFileStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  LARGE_INTEGER distance, position;
  distance.QuadPart = AOffset;
  const DWORD method = AOrigin == TSeekOrigin::soBeginning ? FILE_BEGIN
                       : AOrigin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                           : FILE_END;
  if (!SetFilePointerEx(AsHandle(FHandle), distance, &position, method))
    throw EStreamError(Failure("Cannot seek in file", FPath));
  return position.QuadPart;
}

std::int64_t TFileStream::Size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(FHandle), &size)) throw EStreamError(Failure("Cannot size file", FPath));
  return size.QuadPart;
}

// Windows runs a file by its name, whatever its attributes.
void TFileStream::MakeOwnerExecutable() {}
