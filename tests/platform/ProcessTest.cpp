#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "TestFolder.h"
#include "platform/Process.h"

namespace {

TEST(SplitCommandLine, FollowsTheWindowsQuotingRules) {
  struct Case {
    const char* line;
    QStringList expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"\t a\tb \t", {"a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /VERYSILENT", {"C:\\Program Files\\x.exe", "/VERYSILENT"}},
      {"\"/tmp/with blanks/tw_1A.exe\"", {"/tmp/with blanks/tw_1A.exe"}},
      {"a\"b c\"d", {"ab cd"}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"unclosed quote stays whole", {"unclosed quote stays whole"}},
      {"back\\slash \\\"", {"back\\slash", "\\"}},
      {"/update http://h/p?a=1&b=2 2.5.1 0", {"/update", "http://h/p?a=1&b=2", "2.5.1", "0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.line)), c.expected) << c.line;
}

class ProcessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program folder and name with blanks, as an installer in such a temporary folder has.
    ASSERT_TRUE(QDir().mkpath(FFolder.File("dir with blanks")));
    FProgram = FFolder.File("dir with blanks/child prog");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_TEST_CHILD), FProgram));
    ASSERT_TRUE(QFile::setPermissions(FProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    FReport = FFolder.File("report.txt");
  }
  QStringList Report() const {
    QFile f(FReport);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  TTestFolder FFolder;
  QString FProgram, FReport;
};

TEST_F(ProcessRun, RunsAQuotedPathWithBlanksAndReturnsItsExitCode) {
  // A descriptor without close-on-exec, as a careless library might leave one.
  const int leaked = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  const QString line = QStringLiteral("\"%1\" \"%2\" 3 /VERYSILENT \"two words\"").arg(FProgram, FReport);
  const TProcessResult result = RunHiddenAndWait(SplitCommandLine(line));
  ::close(leaked);

  EXPECT_TRUE(result.Started);
  EXPECT_TRUE(result.ExitCodeRead);
  EXPECT_EQ(result.ExitCode, 3);
  const QStringList report = Report();
  EXPECT_EQ(report.filter(QStringLiteral("arg:")), QStringList({"arg:/VERYSILENT", "arg:two words"}));
  EXPECT_TRUE(report.contains(QStringLiteral("stdin:/dev/null")));
  EXPECT_EQ(report.filter(QStringLiteral("fd:")), QStringList()) << "descriptors leaked into the child";
}

TEST_F(ProcessRun, ExecutesTheOpenDescriptorRatherThanThePath) {
  const int fd = ::open(QFile::encodeName(FProgram).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int leaked = ::open("/dev/null", O_RDONLY);
  // The path names nothing: only the descriptor can be what runs.
  const TProcessResult result = RunHiddenAndWait({FFolder.File("no such program"), FReport, "7", "x y"}, fd);
  ::close(leaked);
  ::close(fd);

  EXPECT_TRUE(result.Started);
  EXPECT_TRUE(result.ExitCodeRead);
  EXPECT_EQ(result.ExitCode, 7);
  const QStringList report = Report();
  EXPECT_TRUE(report.contains(QStringLiteral("arg:x y")));
  EXPECT_TRUE(report.contains(QStringLiteral("stdin:/dev/null")));
  EXPECT_EQ(report.filter(QStringLiteral("fd:")), QStringList()) << "descriptors leaked into the child";
}

TEST_F(ProcessRun, AProgramThatCannotStartReportsNotStarted) {
  const QString plain = FFolder.File("not executable");
  const QString text = FFolder.File("text with exec bit");
  QFile(plain).open(QIODevice::WriteOnly);
  {
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("echo this would need a shell\n");
  }
  ASSERT_TRUE(QFile::setPermissions(text, QFile::ReadOwner | QFile::ExeOwner));
  struct Case {
    QString program;
    int error;
  } cases[] = {
      {FFolder.File("missing"), ENOENT}, {plain, EACCES}, {text, ENOEXEC},  // never handed to a shell
  };
  for (const auto& c : cases) {
    const TProcessResult byPath = RunHiddenAndWait({c.program});
    EXPECT_FALSE(byPath.Started) << c.program.toStdString();
    EXPECT_EQ(byPath.StartError, c.error) << c.program.toStdString();
    EXPECT_FALSE(RunProgram({c.program})) << c.program.toStdString();
  }
  const int fd = ::open(QFile::encodeName(text).constData(), O_RDONLY | O_CLOEXEC);
  const TProcessResult byDescriptor = RunHiddenAndWait({text}, fd);
  ::close(fd);
  EXPECT_FALSE(byDescriptor.Started);
  EXPECT_NE(byDescriptor.StartError, 0);
  EXPECT_FALSE(RunHiddenAndWait({}).Started);
}

TEST_F(ProcessRun, ADetachedProgramRunsInItsOwnSessionAndLeavesNoChildOfOurs) {
  ASSERT_TRUE(RunProgram({FProgram, FReport, "0", "shown"}));
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(FReport); }));
  const QStringList report = Report();
  EXPECT_TRUE(report.contains(QStringLiteral("arg:shown")));
  EXPECT_FALSE(report.contains(QStringLiteral("session:%1").arg(::getsid(0)))) << "still in our session";
  EXPECT_EQ(report.filter(QStringLiteral("session:")).size(), 1);
  EXPECT_EQ(report.filter(QStringLiteral("fd:")), QStringList());
  // Neither the middle process nor the program is left for us to reap.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
