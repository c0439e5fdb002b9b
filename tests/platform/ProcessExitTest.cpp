/*
 * Tests ending the process through a replaceable terminator. The first test swaps in a function
 * that records the exit code and then restores the default; the second lets the default end a
 * forked child and examines the file the child leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures/TestFolder.h"
#include "platform/ProcessExit.h"

namespace {

using fixtures::TTestFolder;

TEST(ProcessExit, AReplacedTerminatorSeesTheCodeAndTheRealOneComesBack) {
  int seen = -1;
  TProcessTerminator previous = SetProcessTerminator([&](int code) { seen = code; });
  TerminateOwnProcess(0);
  EXPECT_EQ(seen, 0);
  TerminateOwnProcess(5);
  EXPECT_EQ(seen, 5);
  // Setting a terminator hands back the one it replaces, so this both restores the default and
  // returns the recording function.
  TProcessTerminator mine = SetProcessTerminator(previous);
  EXPECT_TRUE(static_cast<bool>(mine));
  EXPECT_FALSE(static_cast<bool>(previous)) << "the real terminator is the empty default";
}

TEST(ProcessExitDeathTest, TheRealTerminatorEndsAtOnceWithTheCodeAfterFlushing) {
  TTestFolder folder;
  const std::string path = folder.File("buffered.txt");
  // A forked child shares this test's folder; a re-run one would make its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The statement runs in the child, which leaves the file open on purpose: its text reaches the
  // disk only if the terminator flushes the stream.
  EXPECT_EXIT(
      {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("written before the end", f);  // still in the stream's buffer
        TerminateOwnProcess(3);
        std::fputs(" and never after", f);
      },
      ::testing::ExitedWithCode(3), "");
  // An exact match also shows that the second fputs did not run.
  EXPECT_EQ(folder.Read("buffered.txt"), "written before the end");
}

}  // namespace
