#include "platform/posix/FileCopy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/FileCopy.h"
#include "platform/FileStream.h"
#include "platform/posix/FileDescriptor.h"

namespace {

// Large enough that a file of a few hundred megabytes takes a handful of calls.
constexpr size_t kKernelChunk = size_t{1} << 30;
constexpr size_t kBufferSize = 256 * 1024;

enum class TWay { CopyFileRange, SendFile, Buffer };

// The errors by which a kernel copy says it cannot copy between these two
// files (other file systems, kinds of file or kernels), not that I/O failed.
bool Unsupported(int error) { return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

ssize_t CopyThroughBuffer(int in, int out, std::vector<char>& buffer) {
  buffer.resize(kBufferSize);
  const ssize_t got = ::read(in, buffer.data(), buffer.size());
  for (ssize_t done = 0; got > 0 && done < got;) {
    const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return -1;
    done += put;
  }
  return got;
}

}  // namespace

bool CopyFileToDescriptor(const std::string& ASource, int ADestination) {
  // Non-blocking, so that opening a named pipe returns at once to be refused
  // below; a regular file reads the same either way.
  const int in = ::open(ASource.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  const TFileDescriptor closer(in);
  struct stat st {};
  // A folder reads as an error, a pipe or a device might never end.
  if (::fstat(in, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return false;
  }

  TWay way = TWay::CopyFileRange;
  std::vector<char> buffer;
  while (true) {
    ssize_t copied;
    if (way == TWay::CopyFileRange)
      copied = ::copy_file_range(in, nullptr, ADestination, nullptr, kKernelChunk, 0);
    else if (way == TWay::SendFile)
      copied = ::sendfile(ADestination, in, nullptr, kKernelChunk);
    else
      copied = CopyThroughBuffer(in, ADestination, buffer);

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

bool CopyFileInto(const std::string& ASource, TFileStream& ADestination) {
  return CopyFileToDescriptor(ASource, static_cast<int>(ADestination.NativeHandle()));
}
