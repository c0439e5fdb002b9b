/*
 * Starts a small child program in several ways and judges each start by the result returned and by
 * the report the child writes. The fixture copies the child into a folder whose name has blanks; a
 * command line then gives the program, the report path, the exit code and the arguments to report.
 * Tests that wait can read the report at once, while those that start a detached program first
 * poll until the report exists. The remaining cases cover programs that cannot start and the
 * search through PATH.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>

#include "fixtures/TestFolder.h"
#include "fixtures/WaitFor.h"
#include "platform/FileStream.h"
#include "platform/Process.h"
#include "platform/posix/PosixProcess.h"

namespace {

using fixtures::TTestFolder;
using Lines = std::vector<std::string>;

// Matches at the start of the line only, since rfind with position 0 looks nowhere else. The order
// of the lines is kept.
Lines Starting(const Lines& ALines, const std::string& APrefix) {
  Lines found;
  std::copy_if(ALines.begin(), ALines.end(), std::back_inserter(found),
               [&](const std::string& line) { return line.rfind(APrefix, 0) == 0; });
  return found;
}

bool Contains(const Lines& ALines, const std::string& ALine) {
  return std::find(ALines.begin(), ALines.end(), ALine) != ALines.end();
}

// Adds the quotes without escaping any inside the text, so it suits only text that has none, such
// as the paths used here.
std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

class ProcessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program folder and name with blanks, as an installer in such a temporary folder has.
    std::filesystem::create_directories(FFolder.File("dir with blanks"));
    FProgram = FFolder.File("dir with blanks/child prog");
    // A fresh copy for each test, given execute permission below for the owner alone.
    std::filesystem::copy_file(TW_TEST_CHILD, FProgram);
    ASSERT_EQ(::chmod(FProgram.c_str(), 0700), 0);
    FReport = FFolder.File("report.txt");
  }
  // Splits the child's report into lines and leaves out empty ones. It reads whatever is there, so
  // call it only after the child has finished or its report has appeared.
  Lines Report() const {
    std::istringstream in(FFolder.Read("report.txt"));
    Lines lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }

  TTestFolder FFolder;
  std::string FProgram, FReport;
};

TEST_F(ProcessRun, RunsAQuotedPathWithBlanksAndReturnsItsExitCode) {
  // A descriptor without close-on-exec, as a careless library might leave one.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  // The child takes the first two arguments for itself, as report path and exit code 3, and
  // reports those from the third on. "two words" must arrive as one argument without its quotes.
  const TProcessResult result =
      RunHiddenAndWait(Quoted(FProgram) + " " + Quoted(FReport) + " 3 /VERYSILENT \"two words\"");
  ::close(leaked);

  EXPECT_TRUE(result.Started);
  EXPECT_TRUE(result.ExitCodeRead);
  EXPECT_EQ(result.ExitCode, 3);
  const Lines report = Report();
  EXPECT_EQ(Starting(report, "arg:"), (Lines{"arg:/VERYSILENT", "arg:two words"}));
  EXPECT_TRUE(Contains(report, "stdin:/dev/null"));
  // The child lists open descriptors from 3 to 1023, so the one left open above would appear here.
  EXPECT_EQ(Starting(report, "fd:"), Lines()) << "descriptors leaked into the child";
}

TEST_F(ProcessRun, ExecutesTheOpenFileRatherThanThePath) {
  const auto file = TFileStream::OpenRead(FProgram);
  const int leaked = ::open("/dev/null", O_RDONLY);
  // The path names nothing: only the open file can be what runs.
  const std::string line = Quoted(FFolder.File("no such program")) + " " + Quoted(FReport) + " 7 \"x y\"";
  // With a file given, the program comes from its descriptor, and the command line still supplies
  // the arguments.
  const TProcessResult result = RunHiddenAndWait(line, file.get());
  ::close(leaked);

  EXPECT_TRUE(result.Started);
  EXPECT_TRUE(result.ExitCodeRead);
  EXPECT_EQ(result.ExitCode, 7);
  const Lines report = Report();
  EXPECT_TRUE(Contains(report, "arg:x y"));
  EXPECT_TRUE(Contains(report, "stdin:/dev/null"));
  // Empty means that neither the descriptor opened above nor the one the program was run from is
  // open in the child.
  EXPECT_EQ(Starting(report, "fd:"), Lines()) << "descriptors leaked into the child";
}

TEST_F(ProcessRun, AProgramThatCannotStartReportsNotStarted) {
  const std::string plain = FFolder.File("not executable");
  const std::string text = FFolder.File("text with exec bit");
  FFolder.Write("not executable", "");
  FFolder.Write("text with exec bit", "echo this would need a shell\n");
  ASSERT_EQ(::chmod(text.c_str(), 0500), 0);
  // Each program fails for a different reason: there is no file, the file has no execute
  // permission, or it is executable but has no format the kernel can run.
  const struct {
    std::string Program;
    int Error;
  } cases[] = {
      {FFolder.File("missing"), ENOENT}, {plain, EACCES}, {text, ENOEXEC},  // never handed to a shell
  };
  for (const auto& c : cases) {
    const TProcessResult byPath = RunHiddenAndWait(Quoted(c.Program));
    EXPECT_FALSE(byPath.Started) << c.Program;
    EXPECT_EQ(byPath.StartError, c.Error) << c.Program;
    EXPECT_FALSE(RunProgram(Quoted(c.Program))) << c.Program;
  }
  const auto file = TFileStream::OpenRead(text);
  const TProcessResult byFile = RunHiddenAndWait(Quoted(text), file.get());
  EXPECT_FALSE(byFile.Started);
  // For a start from an open file only the presence of an error code is required, not a particular
  // one.
  EXPECT_NE(byFile.StartError, 0);
  // A command line that is empty or only blanks names no program, and that has to come back as a
  // failed start.
  EXPECT_FALSE(RunHiddenAndWait("").Started);
  EXPECT_FALSE(RunHiddenAndWait("  ").Started);
  EXPECT_FALSE(RunProgram(""));
}

TEST_F(ProcessRun, ADetachedProgramRunsInItsOwnSessionAndLeavesNoChildOfOurs) {
  ASSERT_TRUE(RunProgram(Quoted(FProgram) + " " + Quoted(FReport) + " 0 shown"));
  // RunProgram does not wait for the program. The child renames its finished report into place, so
  // once the file exists it is complete.
  ASSERT_TRUE(fixtures::WaitFor([&] { return std::filesystem::exists(FReport); }));
  const Lines report = Report();
  EXPECT_TRUE(Contains(report, "arg:shown"));
  EXPECT_FALSE(Contains(report, "session:" + std::to_string(::getsid(0)))) << "still in our session";
  // Without this, a report lacking its session line would pass the check above.
  EXPECT_EQ(Starting(report, "session:").size(), 1u);
  EXPECT_EQ(Starting(report, "fd:"), Lines());
  // Neither the middle process nor the program is left for us to reap.
  errno = 0;
  // -1 with ECHILD means this process has no children at all. A child still running would give 0,
  // and one that had ended but was not reaped would give its process id.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessRun, ABareNameIsLookedUpInThePathButNeverInTheCurrentFolder) {
  const std::string folder = FFolder.File("dir with blanks");
  const char* saved = std::getenv("PATH");
  // Copied because the setenv calls below may invalidate the pointer getenv returned.
  const std::string savedPath = saved ? saved : "";
  ::setenv("PATH", ("/nonexistent::" + folder).c_str(), 1);
  // The PATH set above has an empty entry between two colons, ahead of the folder that holds the
  // program. The search has to pass over it and the missing folder and still go on to the last
  // entry.
  EXPECT_TRUE(RunProgram("\"child prog\" " + Quoted(FReport) + " 0 found"));
  const bool found = fixtures::WaitFor([&] { return std::filesystem::exists(FReport); });

  // An empty entry stands for the current folder, where anybody may have put a program.
  const std::filesystem::path here = std::filesystem::current_path();
  // The program now lies in the current folder, and the only entries in PATH are an empty one and
  // a folder that does not exist, so a start could only come from here.
  std::filesystem::current_path(folder);
  ::setenv("PATH", ":/nonexistent", 1);
  const bool startedFromHere = RunProgram("\"child prog\" x 0");
  std::filesystem::current_path(here);
  ::setenv("PATH", savedPath.c_str(), 1);

  // Checked once the folder and PATH have been put back, so the results were kept in variables
  // until now.
  EXPECT_TRUE(found);
  EXPECT_TRUE(Contains(Report(), "arg:found"));
  EXPECT_FALSE(startedFromHere);
}

}  // namespace
