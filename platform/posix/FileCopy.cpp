#include "platform/posix/FileCopy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/FileCopy.h"
#include "platform/FileStream.h"
#include "platform/posix/FileDescriptor.h"

namespace {

// Large enough that a file of a few hundred megabytes takes a handful of calls.
constexpr size_t kKernelChunk = size_t{1} << 30;
// A piece stays in the processor's cache between its read, its look and its
// write, and a large file takes few calls; but every page of a fresh buffer
// costs a fault, so a small file (the wizard copies its own file of about a
// megabyte while the toolkit starts) gets a buffer of an eighth of its size.
constexpr size_t kMinBufferSize = 128 * 1024;
constexpr size_t kMaxBufferSize = 1024 * 1024;

size_t BufferSizeFor(off_t AFileSize) {
  return std::clamp(static_cast<size_t>(AFileSize) / 8, kMinBufferSize, kMaxBufferSize);
}

enum class TWay { CopyFileRange, SendFile, Buffer };

// The errors by which a kernel copy says it cannot copy between these two
// files (other file systems, kinds of file or kernels), not that I/O failed.
bool Unsupported(int error) { return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

ssize_t CopyThroughBuffer(int in, int out, std::unique_ptr<char[]>& buffer, size_t size, const TCopiedPiece* onPiece) {
  // Left unfilled: the read writes over it.
  if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(size);
  const ssize_t got = ::read(in, buffer.get(), size);
  if (got > 0 && onPiece) (*onPiece)(buffer.get(), static_cast<size_t>(got));
  for (ssize_t done = 0; got > 0 && done < got;) {
    const ssize_t put = ::write(out, buffer.get() + done, static_cast<size_t>(got - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return -1;
    done += put;
  }
  return got;
}

// The regular file APath opened for reading, or -1 with errno set.
int OpenRegularFile(const std::string& APath, struct stat& st) {
  // Non-blocking, so that opening a named pipe returns at once to be refused
  // below; a regular file reads the same either way.
  const int in = ::open(APath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return -1;
  // A folder reads as an error, a pipe or a device might never end.
  int error = 0;
  if (::fstat(in, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (error == 0) return in;
  ::close(in);
  errno = error;
  return -1;
}

bool CopyToDescriptor(const std::string& ASource, int ADestination, const TCopiedPiece* AOnPiece) {
  struct stat st {};
  const int in = OpenRegularFile(ASource, st);
  if (in < 0) return false;
  const TFileDescriptor closer(in);

  TWay way = AOnPiece ? TWay::Buffer : TWay::CopyFileRange;
  std::unique_ptr<char[]> buffer;
  while (true) {
    ssize_t copied;
    if (way == TWay::CopyFileRange)
      copied = ::copy_file_range(in, nullptr, ADestination, nullptr, kKernelChunk, 0);
    else if (way == TWay::SendFile)
      copied = ::sendfile(ADestination, in, nullptr, kKernelChunk);
    else
      copied = CopyThroughBuffer(in, ADestination, buffer, BufferSizeFor(st.st_size), AOnPiece);

    if (copied == 0) return true;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    // Both files' positions hold what was copied so far, so the next way
    // goes on from there.
    // copy_file_range refuses a destination opened for appending (EBADF);
    // so does a descriptor not open for writing, which fails below as well.
    if (way == TWay::CopyFileRange && (Unsupported(errno) || errno == EBADF)) {
      way = TWay::SendFile;
    } else if (way == TWay::SendFile && Unsupported(errno)) {
      way = TWay::Buffer;
    } else {
      return false;
    }
  }
}

}  // namespace

bool CopyFileToDescriptor(const std::string& ASource, int ADestination) {
  return CopyToDescriptor(ASource, ADestination, nullptr);
}

bool CopyFileInto(const std::string& ASource, TFileStream& ADestination) {
  return CopyToDescriptor(ASource, static_cast<int>(ADestination.NativeHandle()), nullptr);
}

bool CopyFileInto(const std::string& ASource, TFileStream& ADestination, const TCopiedPiece& AOnPiece) {
  return CopyToDescriptor(ASource, static_cast<int>(ADestination.NativeHandle()), &AOnPiece);
}

bool KernelCopiesFiles() { return true; }

bool ReadFileTail(const std::string& APath, std::size_t ACount, std::string& ATail) {
  struct stat st {};
  const int in = OpenRegularFile(APath, st);
  if (in < 0) return false;
  const TFileDescriptor closer(in);
  const auto size = static_cast<std::size_t>(st.st_size);
  const std::size_t count = std::min(ACount, size);
  std::string tail(count, '\0');
  for (std::size_t done = 0; done < count;) {
    const ssize_t got = ::pread(in, tail.data() + done, count - done, static_cast<off_t>(size - count + done));
    if (got < 0 && errno == EINTR) continue;
    // A file cut short meanwhile ends early.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  ATail = std::move(tail);
  return true;
}
