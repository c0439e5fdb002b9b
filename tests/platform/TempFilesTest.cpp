/*
 * Checks how temporary files and folders are created, deleted and looked up on a real POSIX file
 * system: their mode bits, their name pattern, exclusive creation and the answers given for
 * missing paths. Each case works in a TTestFolder of its own and compares what the functions
 * return with what the file system then shows. The TMPDIR case also changes the environment of the
 * whole process and puts it back at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "fixtures/TestFolder.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"
#include "platform/posix/PosixFiles.h"

namespace {

using fixtures::TTestFolder;

mode_t ModeOf(const std::string& APath) {
  struct stat st {};
  // lstat describes a link itself, so a link in place of the new file would fail the S_IFREG
  // comparison. A path that can't be examined gives 0, which matches no mode expected here.
  return ::lstat(APath.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::string NameOf(const std::string& APath) { return std::filesystem::path(APath).filename().string(); }

TEST(TempFiles, UniqueFileIsNewEmptyOwnerOnlyAndNamedByPrefixAndExtension) {
  TTestFolder folder("with blanks ");
  const std::string first = CreateUniqueTempFile("tw_", ".exe", folder.Path());
  const std::string second = CreateUniqueTempFile("tw_", ".exe", folder.Path());
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder.Path());
    // regex_match has to cover the whole name: tw_1A2B.exe passes, while tw_1a2b.exe or a name
    // with nine digits does not.
    EXPECT_TRUE(std::regex_match(NameOf(path), std::regex("tw_[0-9A-F]{1,8}\\.exe"))) << path;
    // Compares the full mode, so a single permission bit for group or others fails the case.
    EXPECT_EQ(ModeOf(path), S_IFREG | 0600);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
}

TEST(TempFiles, APrivateFolderIsNewOwnerOnlyAndGoesOnceEmpty) {
  TTestFolder folder;
  const std::string first = CreatePrivateTempFolder("tw_", folder.Path());
  const std::string second = CreatePrivateTempFolder("tw_", folder.Path());
  EXPECT_NE(first, second);
  EXPECT_EQ(ExtractFileDir(first), folder.Path());
  EXPECT_TRUE(std::regex_match(NameOf(first), std::regex("tw_[0-9A-F]{1,8}"))) << first;
  EXPECT_EQ(ModeOf(first), S_IFDIR | 0700);
  // Puts a file in the folder so that the first removal has to fail. Once that file is deleted,
  // the same call succeeds.
  const std::string package = CreateUniqueTempFile("tw_", ".exe", first);
  EXPECT_EQ(RemoveFolderNowOrAtRestart(first), TRemoval::rmFailed) << "a folder that still holds its file";
  EXPECT_EQ(DeleteFileNowOrAtRestart(package), TRemoval::rmGone);
  EXPECT_EQ(RemoveFolderNowOrAtRestart(first), TRemoval::rmGone);
  EXPECT_EQ(RemoveFolderNowOrAtRestart(first), TRemoval::rmGone) << "gone already";
  EXPECT_FALSE(std::filesystem::exists(first));
  // A temporary folder that is not there is the system's error, not a folder elsewhere.
  EXPECT_THROW(CreatePrivateTempFolder("tw_", folder.File("missing")), EOSError);
}

TEST(TempFiles, NoFolderRaisesTheSystemText) {
  TTestFolder folder;
  for (const bool asStream : {false, true}) {
    try {
      if (asStream)
        CreateUniqueTempStream("tw_", ".exe", folder.File("missing"));
      else
        CreateUniqueTempFile("tw_", ".exe", folder.File("missing"));
      // Reached only if the call returned normally; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error raised";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), ENOENT);
      EXPECT_EQ(e.Message(), SysErrorMessage(ENOENT));
    }
  }
}

TEST(TempFiles, AUniqueStreamIsTheNewFileOpenForReadingAndWriting) {
  TTestFolder folder;
  const auto stream = CreateUniqueTempStream("ins", ".tmp", folder.Path());
  EXPECT_TRUE(std::regex_match(NameOf(stream->Path()), std::regex("ins[0-9A-F]{1,8}\\.tmp"))) << stream->Path();
  EXPECT_EQ(ModeOf(stream->Path()), S_IFREG | 0600);
  stream->Write(std::string("abc"));
  // The write left the position at 3, the end of the file, where a read would give 0 bytes.
  stream->Seek(0, TSeekOrigin::soBeginning);
  char back[3] = {};
  ASSERT_EQ(stream->Read(back, 3), 3u);
  EXPECT_EQ(std::string(back, 3), "abc");
  // Reads the file by its path while the stream is still open, so the bytes must already have
  // reached the file and not sit in a buffer of the stream.
  EXPECT_EQ(folder.Read(NameOf(stream->Path())), "abc");
}

TEST(TempFiles, ExclusiveCreationRefusesAnExistingFileAndALink) {
  TTestFolder folder;
  const std::string existing = folder.File("existing.exe");
  const std::string link = folder.File("link.exe");
  const std::string target = folder.File("target-of-link");
  folder.Write("existing.exe", "");
  // The link dangles, because its target is not created. A creation that followed the link would
  // make the target, which the check after the loop looks for.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  for (const std::string& path : {existing, link}) {
    // Cleared so that EEXIST can only come from the call below and not from an earlier failure.
    errno = 0;
    EXPECT_EQ(CreateExclusiveFile(path), -1) << path;
    EXPECT_EQ(errno, EEXIST) << path;
    EXPECT_THROW(TFileStream::CreateExclusive(path), EFCreateError) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(target)) << "the link was followed";

  const std::string fresh = folder.File("fresh.exe");
  const int fd = CreateExclusiveFile(fresh);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(ModeOf(fresh), S_IFREG | 0600);
}

TEST(TempFiles, TemporaryDirectoryIsTMPDIROnlyWhenItIsAFolder) {
  TTestFolder folder;
  folder.Write("a file", "");
  const char* saved = std::getenv("TMPDIR");
  // Copied at once, since the setenv calls below may invalidate the pointer getenv returned.
  const std::string savedValue = saved ? saved : "";
  const struct {
    std::string TmpDir;
    std::string Expected;
  } cases[] = {
      {folder.Path(), folder.Path()},
      {folder.Path() + "/", folder.Path()},
      {folder.File("missing"), "/tmp"},
      {folder.File("a file"), "/tmp"},
      {"", "/tmp"},
  };
  // A trailing slash is dropped. A missing folder, a regular file and an empty value fall back to
  // /tmp, as the unset variable does after the loop.
  for (const auto& c : cases) {
    ::setenv("TMPDIR", c.TmpDir.c_str(), 1);
    EXPECT_EQ(TempDirectory(), c.Expected) << c.TmpDir;
  }
  ::unsetenv("TMPDIR");
  EXPECT_EQ(TempDirectory(), "/tmp");
  // If the variable was not set at the start, it stays unset as the line above left it.
  if (saved) ::setenv("TMPDIR", savedValue.c_str(), 1);
}

TEST(TempFiles, DeleteRemovesAFileOrALinkButNotItsTarget) {
  TTestFolder folder;
  const std::string file = folder.File("f"), link = folder.File("l"), target = folder.File("t");
  folder.Write("f", "");
  folder.Write("t", "");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  EXPECT_TRUE(DeleteFileIfExists(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(DeleteFileIfExists(file)) << "an absent file counts as deleted";
  EXPECT_TRUE(DeleteFileIfExists(link));
  // symlink_status looks at the link's own entry; a check that followed the link would be
  // answering for its target.
  EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST(TempFiles, FileExistsOnlyForRegularFilesAndTheOwnExecutableIsOne) {
  TTestFolder folder;
  folder.Write("f", "x");
  ASSERT_EQ(::symlink(folder.File("f").c_str(), folder.File("l").c_str()), 0);
  // A FIFO has an entry in the folder but is no regular file, so mere existence is not enough. The
  // link "l" counts because it leads to the regular file "f".
  ASSERT_EQ(::mkfifo(folder.File("p").c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(folder.File("f")));
  EXPECT_TRUE(FileExists(folder.File("l")));
  EXPECT_FALSE(FileExists(folder.File("p")));
  EXPECT_FALSE(FileExists(folder.Path()));
  EXPECT_FALSE(FileExists(folder.File("missing")));
  EXPECT_TRUE(FileExists(OwnExecutablePath()));
}

}  // namespace
