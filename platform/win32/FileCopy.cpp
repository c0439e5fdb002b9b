#include "platform/FileCopy.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/FileStream.h"
#include "platform/win32/WinText.h"

namespace {

constexpr DWORD kBufferSize = 64 * 1024;

// Shared for reading and writing: the running program's own file, which the
// co-branding read copies, is open already.
HANDLE OpenForReading(const std::string& APath) {
  return CreateFileW(Utf8ToWide(APath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

class THandleCloser {
 public:
  explicit THandleCloser(HANDLE AHandle) : FHandle(AHandle) {}
  ~THandleCloser() { CloseHandle(FHandle); }
  THandleCloser(const THandleCloser&) = delete;
  THandleCloser& operator=(const THandleCloser&) = delete;

 private:
  HANDLE FHandle;
};

bool Copy(const std::string& ASource, TFileStream& ADestination, const TCopiedPiece* AOnPiece) {
  const HANDLE source = OpenForReading(ASource);
  if (source == INVALID_HANDLE_VALUE) return false;
  const THandleCloser closer(source);
  // Small and left unfilled: the wizard copies its own file of a megabyte or
  // two before its window shows, and under Wine a fresh megabyte-sized
  // buffer, zeroed and then read into, cost more than the copy itself.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(source, buffer.get(), kBufferSize, &read, nullptr)) return false;
    if (read == 0) return true;
    if (AOnPiece) (*AOnPiece)(buffer.get(), read);
    ADestination.Write(buffer.get(), read);
  }
}

}  // namespace

bool CopyFileInto(const std::string& ASource, TFileStream& ADestination) {
  return Copy(ASource, ADestination, nullptr);
}

bool CopyFileInto(const std::string& ASource, TFileStream& ADestination, const TCopiedPiece& AOnPiece) {
  return Copy(ASource, ADestination, &AOnPiece);
}

bool KernelCopiesFiles() { return false; }

bool ReadFileTail(const std::string& APath, std::size_t ACount, std::string& ATail) {
  const HANDLE file = OpenForReading(APath);
  if (file == INVALID_HANDLE_VALUE) return false;
  const THandleCloser closer(file);
  LARGE_INTEGER size{};
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a device or a
  // pipe is refused here.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) return false;
  const auto fileSize = static_cast<unsigned long long>(size.QuadPart);
  const std::size_t count = static_cast<std::size_t>(std::min<unsigned long long>(ACount, fileSize));
  LARGE_INTEGER start{};
  start.QuadPart = static_cast<LONGLONG>(fileSize - count);
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  std::string tail(count, '\0');
  for (std::size_t done = 0; done < count;) {
    DWORD read = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 20));
    // A file cut short meanwhile ends early.
    if (!ReadFile(file, tail.data() + done, ask, &read, nullptr) || read == 0) return false;
    done += read;
  }
  ATail = std::move(tail);
  return true;
}
