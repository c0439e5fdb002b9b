/*
 * Implements an owning file stream over a POSIX descriptor. The factories open a file by name with
 * close-on-exec and without following a link as the last path component, or take over the
 * descriptor of a fresh temporary file. Read, Write and Seek share the one position the kernel
 * keeps for that descriptor. Each operation first passes the handle through a check that throws
 * once the stream is closed, and system call failures after opening surface as exceptions too.
 */
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Exception.h"
#include "platform/TempFiles.h"
#include "platform/posix/PosixFiles.h"

namespace {

// A successful open never returns -1, so every real descriptor, 0 included, stays distinct from
// it.
constexpr std::intptr_t kClosed = -1;

std::string Quoted(const std::string& APath) { return "\"" + APath + "\""; }

int Descriptor(std::intptr_t AHandle, const char* AWhat) {
  if (AHandle == kClosed) throw EStreamError(std::string(AWhat) + ": the file is closed");
  return static_cast<int>(AHandle);
}

}  // namespace

// O_EXCL makes an existing name an error instead of reusing it, and mode 0600 gives access to the
// owner alone.
std::unique_ptr<TFileStream> TFileStream::CreateExclusive(const std::string& APath) {
  int fd;
  do {
    fd = ::open(APath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EFCreateError("Cannot create file " + Quoted(APath) + ". " + SysErrorMessage(errno));
  return std::unique_ptr<TFileStream>(new TFileStream(APath, fd));
}

std::unique_ptr<TFileStream> TFileStream::OpenRead(const std::string& APath) {
  // Non-blocking only so that a planted FIFO cannot hang the open; a regular
  // file reads the same either way, and nothing else is accepted.
  int fd;
  do {
    fd = ::open(APath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EFOpenError("Cannot open file " + Quoted(APath) + ". " + SysErrorMessage(errno));
  // The stream takes the descriptor before the checks below, so a throw from either of them closes
  // it through the destructor.
  std::unique_ptr<TFileStream> stream(new TFileStream(APath, fd));
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw EFOpenError("Cannot open file " + Quoted(APath) + ". " + SysErrorMessage(errno));
  if (!S_ISREG(info.st_mode)) throw EFOpenError("Cannot open file " + Quoted(APath) + ". It is not a regular file");
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return stream;
}

std::unique_ptr<TFileStream> CreateUniqueTempStream(const std::string& APrefix, const std::string& AExtension,
                                                    const std::string& ADirectory) {
  std::string path;
  const int fd = OpenUniqueTempFile(APrefix, AExtension, path, ADirectory);
  return std::unique_ptr<TFileStream>(new TFileStream(path, fd));
}

TFileStream::~TFileStream() { Close(); }

// Returns fewer bytes than asked only at end of file, because short reads are continued. An error
// throws even when earlier passes have already moved the position.
std::size_t TFileStream::Read(void* ABuffer, std::size_t ACount) {
  const int fd = Descriptor(FHandle, "Stream read error");
  std::size_t done = 0;
  while (done < ACount) {
    const ssize_t got = ::read(fd, static_cast<char*>(ABuffer) + done, ACount - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EReadError("Stream read error. " + SysErrorMessage(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void TFileStream::Write(const void* ABuffer, std::size_t ACount) {
  const int fd = Descriptor(FHandle, "Stream write error");
  std::size_t done = 0;
  while (done < ACount) {
    const ssize_t put = ::write(fd, static_cast<const char*>(ABuffer) + done, ACount - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as EIO rather than with a stale
    // code.
    if (put <= 0) throw EWriteError("Stream write error. " + SysErrorMessage(put < 0 ? errno : EIO));
    // If 6 of 10 bytes went out, the next pass writes the remaining 4 from offset 6.
    done += static_cast<std::size_t>(put);
  }
}

std::int64_t TFileStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  const int fd = Descriptor(FHandle, "Stream seek error");
  const int whence = AOrigin == TSeekOrigin::soBeginning ? SEEK_SET
                     : AOrigin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                         : SEEK_END;
  const off_t position = ::lseek(fd, static_cast<off_t>(AOffset), whence);
  if (position < 0) throw EStreamError("Stream seek error. " + SysErrorMessage(errno));
  return position;
}

std::int64_t TFileStream::Size() {
  const int fd = Descriptor(FHandle, "Stream size error");
  struct stat info {};
  // Asking the descriptor leaves the stream position alone, unlike seeking to the end.
  if (::fstat(fd, &info) != 0) throw EStreamError("Stream size error. " + SysErrorMessage(errno));
  return info.st_size;
}

void TFileStream::MakeOwnerExecutable() {
  const int fd = Descriptor(FHandle, "Cannot change the file's mode");
  // The mode is replaced, not extended: group and others lose whatever access they had.
  if (::fchmod(fd, 0700) != 0) RaiseLastOSError();
}

void TFileStream::Close() {
  // Makes a second call harmless, such as the destructor's after an explicit Close.
  if (FHandle == kClosed) return;
  ::close(static_cast<int>(FHandle));
  FHandle = kClosed;
}
