// The names the core gives: of temporary files and of exceptions in reports.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Exception.h"
#include "platform/MessageLoop.h"
#include "platform/TempFiles.h"

namespace {

// The number is written in upper-case hex without padding: 0x1A2B gives 1A2B, 0 gives a single
// digit and the largest value eight. A delimiter is added only when the folder is not empty and
// does not already end in one.
TEST(TempFileName, IsFolderPrefixHexNumberAndExtension) {
  const std::string d(1, kPathDelimiter);
  const struct {
    std::string Folder;
    std::uint32_t Number;
    std::string Expected;
  } cases[] = {
      {"tmp", 0x1A2B, "tmp" + d + "tw_1A2B.exe"},
      {"tmp" + d, 0xFFFFFFFF, "tmp" + d + "tw_FFFFFFFF.exe"},
      {"tmp/", 0, "tmp/tw_0.exe"},  // a folder given with '/' keeps it
      {"", 7, "tw_7.exe"},          // no folder: a name relative to the current one
  };
  for (const auto& c : cases) EXPECT_EQ(UniqueTempFileName(c.Folder, "tw_", c.Number, ".exe"), c.Expected);
}

TEST(Exceptions, ReportTheirClassNameAndMessage) {
  const struct {
    // Holds exceptions of unrelated classes in one table and keeps their exact type. Rethrowing
    // and catching by reference to the base preserves it, which the class name depends on.
    std::exception_ptr Error;
    const char* ClassName;
    const char* Message;
  } cases[] = {
      {std::make_exception_ptr(Exception("plain")), "Exception", "plain"},
      {std::make_exception_ptr(EConvertError("'x' is not a valid integer value")), "EConvertError",
       "'x' is not a valid integer value"},
      {std::make_exception_ptr(EReadError("short")), "EReadError", "short"},
      {std::make_exception_ptr(EOSError("No such file or directory", 2)), "EOSError", "No such file or directory"},
      {std::make_exception_ptr(EInvalidOperation("no loop")), "EInvalidOperation", "no loop"},
      {std::make_exception_ptr(EThreadHandOff("ended")), "EThreadHandOff", "ended"},
      {std::make_exception_ptr(std::runtime_error("disk on fire")), "std::runtime_error", "disk on fire"},
  };
  for (const auto& c : cases) {
    try {
      std::rethrow_exception(c.Error);
    } catch (const std::exception& e) {
      EXPECT_EQ(ExceptionClassName(e), c.ClassName);
      EXPECT_EQ(ExceptionMessage(e), c.Message);
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// The installed loop is shared by the whole process, so it is put back at the end. EXPECT_THROW
// does not leave the test when it fails, so the restoring call is still reached.
TEST(Exceptions, ABackendAskedForBeforeItIsInstalledIsAnInvalidOperation) {
  IMessageLoop* previous = SetMessageLoop(nullptr);
  EXPECT_THROW(MessageLoop(), EInvalidOperation);
  SetMessageLoop(previous);
}

}  // namespace
