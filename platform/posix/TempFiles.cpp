#include "platform/TempFiles.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/posix/PosixFiles.h"

namespace {

int OpenExclusive(const std::string& APath, int AAccess, int AMode) {
  int fd;
  do {
    fd = ::open(APath.c_str(), AAccess | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(AMode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::uint32_t RandomNumber() {
  std::uint32_t number = 0;
  if (::getrandom(&number, sizeof number, 0) == static_cast<ssize_t>(sizeof number)) return number;
  // Only a kernel without getrandom lands here; the exclusive creation keeps
  // even a guessable name safe.
  static std::random_device device;
  return device();
}

}  // namespace

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  if (env && *env) {
    struct stat st {};
    if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string dir = env;
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      return dir;
    }
  }
  return "/tmp";
}

int OpenUniqueTempFile(const std::string& APrefix, const std::string& AExtension, std::string& APath,
                       const std::string& ADirectory) {
  // A name collision is retried with a new number; anything else (no such
  // folder, no permission, a link planted at the name) is a real failure.
  constexpr int kAttempts = 1000;
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = UniqueTempFileName(ADirectory, APrefix, RandomNumber(), AExtension);
    const int fd = OpenExclusive(path, O_RDWR, 0600);
    if (fd >= 0) {
      APath = path;
      return fd;
    }
    lastError = errno;
    if (lastError != EEXIST) break;
  }
  RaiseLastOSError(lastError);
}

std::string CreateUniqueTempFile(const std::string& APrefix, const std::string& AExtension,
                                 const std::string& ADirectory) {
  std::string path;
  ::close(OpenUniqueTempFile(APrefix, AExtension, path, ADirectory));
  return path;
}

int CreateExclusiveFile(const std::string& APath, int AMode) { return OpenExclusive(APath, O_WRONLY, AMode); }

bool DeleteFileIfExists(const std::string& APath) {
  if (::unlink(APath.c_str()) == 0) return true;
  return errno == ENOENT;
}

std::string CreatePrivateTempFolder(const std::string& APrefix, const std::string& ADirectory) {
  constexpr int kAttempts = 1000;
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = UniqueTempFileName(ADirectory, APrefix, RandomNumber(), std::string());
    // mkdir never follows a link planted at the name.
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    lastError = errno;
    if (lastError != EEXIST) break;
  }
  RaiseLastOSError(lastError);
}

// Nothing here holds a file against deletion, so nothing waits for a restart.
TRemoval DeleteFileNowOrAtRestart(const std::string& APath) {
  return DeleteFileIfExists(APath) ? TRemoval::rmGone : TRemoval::rmFailed;
}

TRemoval RemoveFolderNowOrAtRestart(const std::string& APath) {
  return ::rmdir(APath.c_str()) == 0 || errno == ENOENT ? TRemoval::rmGone : TRemoval::rmFailed;
}

bool FileExists(const std::string& APath) {
  struct stat st {};
  return ::stat(APath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The kernel's link to the running image: it opens even when the file on disk
// has since been replaced or removed.
std::string OwnExecutablePath() { return "/proc/self/exe"; }
