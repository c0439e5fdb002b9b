#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>

#include "TestFolder.h"
#include "platform/Exception.h"
#include "platform/TempFiles.h"

namespace {

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

TEST(TempFiles, UniqueFileIsNewEmptyOwnerOnlyAndNamedByPrefixAndExtension) {
  TTestFolder folder(QStringLiteral("with blanks "));
  const QString first = CreateUniqueTempFile("tw_", ".exe", folder.Path());
  const QString second = CreateUniqueTempFile("tw_", ".exe", folder.Path());
  EXPECT_NE(first, second);
  for (const QString& path : {first, second}) {
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder.Path());
    EXPECT_TRUE(QRegularExpression("^tw_[0-9A-F]{1,8}\\.exe$").match(QFileInfo(path).fileName()).hasMatch())
        << path.toStdString();
    EXPECT_EQ(ModeOf(path), S_IFREG | 0600);
    EXPECT_EQ(QFileInfo(path).size(), 0);
  }
}

TEST(TempFiles, NoFolderRaisesTheSystemText) {
  TTestFolder folder;
  try {
    CreateUniqueTempFile("tw_", ".exe", folder.File("missing"));
    FAIL() << "no error raised";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), ENOENT);
    EXPECT_EQ(e.Message(), SysErrorMessage(ENOENT));
  }
}

TEST(TempFiles, ExclusiveCreationRefusesAnExistingFileAndALink) {
  TTestFolder folder;
  const QString existing = folder.File("existing.exe");
  const QString link = folder.File("link.exe");
  const QString target = folder.File("target-of-link");
  QFile(existing).open(QIODevice::WriteOnly);
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

  for (const QString& path : {existing, link}) {
    errno = 0;
    EXPECT_EQ(CreateExclusiveFile(path), -1) << path.toStdString();
    EXPECT_EQ(errno, EEXIST) << path.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(target)) << "the link was followed";

  const QString fresh = folder.File("fresh.exe");
  const int fd = CreateExclusiveFile(fresh);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(ModeOf(fresh), S_IFREG | 0600);
}

TEST(TempFiles, TemporaryDirectoryIsTMPDIROnlyWhenItIsAFolder) {
  TTestFolder folder;
  QFile(folder.File("a file")).open(QIODevice::WriteOnly);
  const QByteArray saved = qgetenv("TMPDIR");
  struct Case {
    QString tmpdir;
    QString expected;
  } cases[] = {
      {folder.Path(), folder.Path()},
      {folder.Path() + "/", folder.Path()},
      {folder.File("missing"), "/tmp"},
      {folder.File("a file"), "/tmp"},
      {"", "/tmp"},
  };
  for (const auto& c : cases) {
    qputenv("TMPDIR", c.tmpdir.toUtf8());
    EXPECT_EQ(TempDirectory(), c.expected) << c.tmpdir.toStdString();
  }
  qunsetenv("TMPDIR");
  EXPECT_EQ(TempDirectory(), "/tmp");
  if (!saved.isNull()) qputenv("TMPDIR", saved);
}

TEST(TempFiles, DeleteRemovesAFileOrALinkButNotItsTarget) {
  TTestFolder folder;
  const QString file = folder.File("f"), link = folder.File("l"), target = folder.File("t");
  QFile(file).open(QIODevice::WriteOnly);
  QFile(target).open(QIODevice::WriteOnly);
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

  EXPECT_TRUE(DeleteFileIfExists(file));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(DeleteFileIfExists(file)) << "an absent file counts as deleted";
  EXPECT_TRUE(DeleteFileIfExists(link));
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(target));
}

}  // namespace
