#include "platform/TempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>

#include "platform/Exception.h"

QString TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  if (env && *env) {
    struct stat st {};
    if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
      QString dir = QFile::decodeName(env);
      while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
      return dir;
    }
  }
  return QStringLiteral("/tmp");
}

namespace {

int OpenExclusive(const QString& path, int access, int mode) {
  const QByteArray native = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(native.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int OpenUniqueTempFile(const QString& prefix, const QString& extension, QString& APath, const QString& directory) {
  QString dir = directory;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  // A name collision is retried with a new number; anything else (no such
  // folder, no permission, a link planted at the name) is a real failure.
  constexpr int kAttempts = 1000;
  int lastError = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const quint32 number = QRandomGenerator::system()->generate();
    const QString path = dir + prefix + QString::number(number, 16).toUpper() + extension;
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

QString CreateUniqueTempFile(const QString& prefix, const QString& extension, const QString& directory) {
  QString path;
  ::close(OpenUniqueTempFile(prefix, extension, path, directory));
  return path;
}

int CreateExclusiveFile(const QString& path, int mode) { return OpenExclusive(path, O_WRONLY, mode); }

bool DeleteFileIfExists(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::unlink(native.constData()) == 0) return true;
  return errno == ENOENT;
}
