#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <vector>

#include "TestFolder.h"
#include "platform/FileCopy.h"
#include "platform/TempFiles.h"

namespace {

QByteArray Pattern(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(content), content.size());
}

int OpenFor(const QString& path, int flags) {
  return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
}

dev_t DeviceOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

struct CopyCase {
  const char* what;
  QByteArray source;
  QString destination;
  int flags;
};

TEST(FileCopy, CopiesTheWholeFileBehindWhatTheDestinationHolds) {
  TTestFolder folder;
  const QByteArray big = Pattern(3 * 1024 * 1024 + 17);
  // The kernel copy refuses some destinations; each refusal must fall back.
  std::vector<CopyCase> cases = {
      {"empty source", QByteArray(), folder.File("d1"), O_WRONLY},
      {"same file system", big, folder.File("d2"), O_WRONLY},
      {"opened for reading too", big, folder.File("d3"), O_RDWR},
      {"opened for appending", big, folder.File("d4"), O_WRONLY | O_APPEND},
  };
  QTemporaryDir shared(QStringLiteral("/dev/shm/tw-copy-XXXXXX"));
  if (shared.isValid() && DeviceOf(shared.path()) != DeviceOf(folder.Path()))
    cases.push_back({"another file system", big, shared.filePath("d5"), O_WRONLY});

  for (const auto& c : cases) {
    const QString source = folder.File("source");
    WriteAll(source, c.source);
    WriteAll(c.destination, "head:");
    const int fd = OpenFor(c.destination, c.flags);
    ASSERT_GE(fd, 0) << c.what;
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), 5) << c.what;
    EXPECT_TRUE(CopyFileToDescriptor(source, fd)) << c.what << ": " << std::strerror(errno);
    ::close(fd);
    EXPECT_TRUE(ReadAll(c.destination) == "head:" + c.source) << c.what;
  }
}

TEST(FileCopy, RefusesWhatIsNoReadableRegularFileOrNoWritableDestination) {
  TTestFolder folder;
  const QString fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString source = folder.File("source");
  WriteAll(source, Pattern(5000));
  const int writable = OpenFor(folder.File("out"), O_WRONLY | O_CREAT);
  const int readOnly = OpenFor(source, O_RDONLY);
  ASSERT_GE(writable, 0);
  ASSERT_GE(readOnly, 0);

  const struct {
    const char* what;
    QString source;
    int destination;
    int error;
  } cases[] = {
      {"missing source", folder.File("missing"), writable, ENOENT},
      {"folder", folder.Path(), writable, EISDIR},
      // A pipe would hold the copy until a writer came, perhaps for ever.
      {"pipe", fifo, writable, EINVAL},
      {"destination open for reading only", source, readOnly, EBADF},
  };
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_FALSE(CopyFileToDescriptor(c.source, c.destination)) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
  }
  ::close(writable);
  ::close(readOnly);
  EXPECT_EQ(ReadAll(source), Pattern(5000)) << "the source changed";
}

TEST(TempFiles, OpenUniqueFileGivesTheDescriptorOfTheNewFileForReadingAndWriting) {
  TTestFolder folder;
  QString path;
  const int fd = OpenUniqueTempFile("ins", ".tmp", path, folder.Path());
  ASSERT_GE(fd, 0);
  struct stat byName {
  }, byDescriptor{};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &byName), 0);
  ASSERT_EQ(::fstat(fd, &byDescriptor), 0);
  EXPECT_EQ(byName.st_ino, byDescriptor.st_ino);
  EXPECT_EQ(byName.st_mode, S_IFREG | 0600);
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith("ins") && path.endsWith(".tmp")) << path.toStdString();
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

  ASSERT_EQ(::write(fd, "abc", 3), 3);
  char back[4] = {};
  EXPECT_EQ(::pread(fd, back, 3, 0), 3);
  EXPECT_STREQ(back, "abc");
  ::close(fd);
}

}  // namespace
