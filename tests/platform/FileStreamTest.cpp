/*
 * Drives TFileStream against real files and checks the effect from outside, through lstat and by
 * reading the file by name. One test follows a new file from exclusive creation through writing,
 * seeking and a change of mode to use after Close. The other opens existing paths for reading and
 * checks which are refused and what the error says.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/TestFolder.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"

namespace {

using fixtures::TTestFolder;

// Returns the type bits along with the permissions, so one comparison covers both. lstat reports
// on a link itself, and 0 stands for a path that cannot be examined.
mode_t ModeOf(const std::string& APath) {
  struct stat st {};
  return ::lstat(APath.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(FileStream, ANewFileIsWrittenReadAndMadeExecutableThroughItsDescriptor) {
  TTestFolder folder;
  const std::string path = folder.File("tw_1.exe");
  auto stream = TFileStream::CreateExclusive(path);
  EXPECT_EQ(stream->Path(), path);
  EXPECT_EQ(ModeOf(path), S_IFREG | 0600);
  stream->Write(std::string("0123456789"));
  EXPECT_EQ(stream->Size(), 10);
  // Four back from the end of 10 bytes is offset 6. The read below asks for 8 bytes and gets the 4
  // that are left; the zeroed array ends the string.
  EXPECT_EQ(stream->Seek(-4, TSeekOrigin::soEnd), 6);
  char tail[8] = {};
  EXPECT_EQ(stream->Read(tail, sizeof tail), 4u) << "fewer bytes only at the end";
  EXPECT_STREQ(tail, "6789");
  stream->MakeOwnerExecutable();
  EXPECT_EQ(ModeOf(path), S_IFREG | 0700);

  stream->Close();
  EXPECT_THROW(stream->Read(tail, 1), EStreamError);
  EXPECT_THROW(stream->Write("x", 1), EStreamError);
  EXPECT_EQ(folder.Read("tw_1.exe"), "0123456789");
}

TEST(FileStream, OpeningForReadingTakesRegularFilesOnlyAndNeverALink) {
  TTestFolder folder;
  folder.Write("package", "bytes");
  // The link leads to a regular file that opens normally by its own name, so a refusal can only be
  // due to the link.
  ASSERT_EQ(::symlink(folder.File("package").c_str(), folder.File("link").c_str()), 0);
  // A pipe would hold the open until a writer came, perhaps for ever.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);

  const auto stream = TFileStream::OpenRead(folder.File("package"));
  char bytes[5] = {};
  EXPECT_EQ(stream->Read(bytes, 5), 5u);
  EXPECT_THROW(stream->Write("x", 1), EWriteError) << "opened for reading only";

  for (const char* name : {"link", "pipe", "missing"}) {
    try {
      TFileStream::OpenRead(folder.File(name));
      ADD_FAILURE() << name << " was opened";
    } catch (const EFOpenError& e) {
      // The message has to name the path, so that a user can tell which file failed.
      EXPECT_NE(e.Message().find(folder.File(name)), std::string::npos) << e.Message();
    }
  }
  // The loop above already fails if this path opens, so only the reason in the message is checked
  // here.
  try {
    TFileStream::OpenRead(folder.File("missing"));
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(SysErrorMessage(ENOENT)), std::string::npos) << e.Message();
  }
}

}  // namespace
