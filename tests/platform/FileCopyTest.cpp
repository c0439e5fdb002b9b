/*
 * Copies files into descriptors and file streams and compares the result with the source byte for
 * byte. The copy tests put "head:" in the destination first, which shows that a copy starts at the
 * current position and leaves earlier bytes alone. Other tests cover reading the tail of a file
 * and creating a unique temporary file. Most are tables of cases run in a folder of the test's
 * own, and the failing cases also check that nothing was changed or handed over.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "fixtures/TestFolder.h"
#include "platform/FileCopy.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"
#include "platform/posix/FileCopy.h"
#include "platform/posix/PosixFiles.h"

namespace {

using fixtures::TTestFolder;

// The first term alone repeats every 256 bytes; i / 977 shifts it, so a repeated or misplaced
// block shows up in a comparison. Byte 209 is 243, for example, while byte 977, at the same place
// in its group of 256, is 244. The int product stays in range up to about 16 million bytes.
std::string Pattern(int size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (int i = 0; i < size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed assertion here leaves this helper but not the test that called it. The stream is closed
// on return, so the bytes are in the file for whoever opens it next.
void WriteAll(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.write(content.data(), static_cast<std::streamsize>(content.size())));
}

// The mode 0600 takes effect only when the flags include O_CREAT.
int OpenFor(const std::string& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0600); }

// Gives 0 when the path cannot be examined.
dev_t DeviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

struct CopyCase {
  const char* what;
  std::string source;
  std::string destination;
  int flags;
};

TEST(FileCopy, CopiesTheWholeFileBehindWhatTheDestinationHolds) {
  TTestFolder folder;
  const std::string big = Pattern(3 * 1024 * 1024 + 17);
  // The kernel copy refuses some destinations; each refusal must fall back.
  std::vector<CopyCase> cases = {
      {"empty source", std::string(), folder.File("d1"), O_WRONLY},
      {"same file system", big, folder.File("d2"), O_WRONLY},
      {"opened for reading too", big, folder.File("d3"), O_RDWR},
      {"opened for appending", big, folder.File("d4"), O_WRONLY | O_APPEND},
  };
  char shared[] = "/dev/shm/tw-copy-XXXXXX";
  const bool haveShared = ::mkdtemp(shared) != nullptr;
  // The case is added only where /dev/shm takes a new folder and lies on another device than the
  // test folder; elsewhere the test runs without it. mkdtemp has filled in the X's of the array by
  // now, so it holds the real path.
  if (haveShared && DeviceOf(shared) != DeviceOf(folder.Path()))
    cases.push_back({"another file system", big, std::string(shared) + "/d5", O_WRONLY});

  for (const auto& c : cases) {
    const std::string source = folder.File("source");
    WriteAll(source, c.source);
    WriteAll(c.destination, "head:");
    const int fd = OpenFor(c.destination, c.flags);
    ASSERT_GE(fd, 0) << c.what;
    // "head:" is 5 bytes, so the offset is 5 before the copy begins. Left at 0, the copy would
    // overwrite the head except where O_APPEND moves each write to the end.
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), 5) << c.what;
    EXPECT_TRUE(CopyFileToDescriptor(source, fd)) << c.what << ": " << std::strerror(errno);
    ::close(fd);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of binary data on a
    // failure.
    EXPECT_TRUE(ReadAll(c.destination) == "head:" + c.source) << c.what;
  }
  if (haveShared) std::filesystem::remove_all(shared);
}

TEST(FileCopy, RefusesWhatIsNoReadableRegularFileOrNoWritableDestination) {
  TTestFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string source = folder.File("source");
  WriteAll(source, Pattern(5000));
  const int writable = OpenFor(folder.File("out"), O_WRONLY | O_CREAT);
  // This is the source file itself, opened for reading, so a copy that got as far as writing would
  // show in the comparison at the end.
  const int readOnly = OpenFor(source, O_RDONLY);
  ASSERT_GE(writable, 0);
  ASSERT_GE(readOnly, 0);

  const struct {
    const char* what;
    std::string source;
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
    // Cleared for each case, so that a code left by the one before cannot pass for this one's.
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
  std::string path;
  const int fd = OpenUniqueTempFile("ins", ".tmp", path, folder.Path());
  ASSERT_GE(fd, 0);
  struct stat byName {
  }, byDescriptor{};
  // One look by name and one through the descriptor: the same inode number ties the returned path
  // to the file that was opened. lstat would report a link as a link instead of following it.
  ASSERT_EQ(::lstat(path.c_str(), &byName), 0);
  ASSERT_EQ(::fstat(fd, &byDescriptor), 0);
  EXPECT_EQ(byName.st_ino, byDescriptor.st_ino);
  // Compares type and permission bits together: a regular file that the owner can read and write,
  // with no rights for group or others.
  EXPECT_EQ(byName.st_mode, S_IFREG | 0600);
  EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("ins", 0), 0u) << path;
  EXPECT_TRUE(path.ends_with(".tmp")) << path;
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

  ASSERT_EQ(::write(fd, "abc", 3), 3);
  char back[4] = {};
  // The write left the offset at 3, so the bytes are read back from an explicit offset of 0. The
  // fourth byte of the array stays zero and ends the string.
  EXPECT_EQ(::pread(fd, back, 3, 0), 3);
  EXPECT_STREQ(back, "abc");
  ::close(fd);
}

TEST(FileCopy, CopiesIntoAFileStreamAtItsPosition) {
  TTestFolder folder;
  const std::string source = folder.File("source");
  WriteAll(source, Pattern(70000));
  const auto stream = CreateUniqueTempStream("copy", ".tmp", folder.Path());
  stream->Write(std::string("head:"));
  ASSERT_TRUE(CopyFileInto(source, *stream));
  EXPECT_EQ(stream->Size(), 5 + 70000);
  // Read by path while the stream is still open, so both the head and the copy must have reached
  // the file without a Close.
  EXPECT_EQ(ReadAll(stream->Path()), "head:" + Pattern(70000));
  EXPECT_FALSE(CopyFileInto(folder.File("missing"), *stream));
  stream->Close();
  EXPECT_FALSE(CopyFileInto(source, *stream)) << "a closed stream takes nothing";
}

TEST(FileCopy, HandsEachPieceOverInFileOrderAsItCopies) {
  TTestFolder folder;
  const std::string source = folder.File("source");
  const std::string content = Pattern(3 * 1024 * 1024 + 17);
  WriteAll(source, content);
  const auto stream = CreateUniqueTempStream("copy", ".tmp", folder.Path());
  stream->Write(std::string("head:"));
  std::string seen;
  int pieces = 0;
  // Appending the pieces in the order they arrive rebuilds the file only if none is missing,
  // repeated or out of order.
  const TCopiedPiece collect = [&](const char* AData, std::size_t ACount) {
    seen.append(AData, ACount);
    ++pieces;
  };
  ASSERT_TRUE(CopyFileInto(source, *stream, collect));
  EXPECT_TRUE(seen == content) << "the pieces seen differ from the file";
  // At 3 MiB and 17 bytes the file is expected to take several pieces; with a single one the order
  // would go untested.
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(ReadAll(stream->Path()) == "head:" + content) << "the copy differs from the file";

  // Emptied so that a piece handed over by either failing copy below would show.
  seen.clear();
  EXPECT_FALSE(CopyFileInto(folder.File("missing"), *stream, collect));
  EXPECT_FALSE(CopyFileInto(folder.Path(), *stream, collect)) << "a folder";
  EXPECT_EQ(seen, "");
}

TEST(FileCopy, ReadsTheTailOfARegularFileOnly) {
  TTestFolder folder;
  const std::string source = folder.File("source");
  const std::string content = Pattern(300000);
  WriteAll(source, content);
  WriteAll(folder.File("empty"), "");
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string path;
    std::size_t count;
    bool read;
    std::string tail;
  } cases[] = {
      {"the last bytes", source, 1000, true, content.substr(content.size() - 1000)},
      {"a file shorter than asked", source, 400000, true, content},
      {"an empty file", folder.File("empty"), 10, true, ""},
      {"missing", folder.File("missing"), 10, false, "untouched"},
      {"folder", folder.Path(), 10, false, "untouched"},
      {"pipe", fifo, 10, false, "untouched"},
  };
  for (const auto& c : cases) {
    // Set anew for each case to tell two outcomes apart: an empty file succeeds and empties the
    // string, while a failure leaves it as it was. Asking for 1000 of 300000 bytes gives those
    // from offset 299000 on, and asking for 400000 gives the whole file.
    std::string tail = "untouched";
    EXPECT_EQ(ReadFileTail(c.path, c.count, tail), c.read) << c.what;
    EXPECT_TRUE(tail == c.tail) << c.what;
  }
}

}  // namespace
