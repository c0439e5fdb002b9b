// The sample installer and application as the wizard meets them: started with
// the platform layer's process runner, found through the hive, closed by the
// message 1221.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "ProductSettings.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/WindowMessage.h"
#include "platform/posix/RegistryHive.h"
#include "platform/posix/WindowSocket.h"

namespace {

const QString kUninstallKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%1_is1");

class SampleTools : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FHive = FDir.filePath("registry.reg");
    FInstall = FDir.filePath("with blanks/Tillwright for Quayline");
    FTrace = FDir.filePath("started.log");
    Set("MI_REGISTRY_FILE", FHive);
    Set("MI_INSTALL_DIR", FInstall);
    Set("MI_TRACE_FILE", FTrace);
    Set("XDG_RUNTIME_DIR", FDir.path());
    Set("QT_QPA_PLATFORM", "offscreen");
  }
  void TearDown() override {
    // A detached application that a failed test left running; its socket says it is alive.
    if (FAppPid > 0 && QFile::exists(QString::fromStdString(WindowSocketPath(FAppPid))))
      ::kill(static_cast<pid_t>(FAppPid), SIGTERM);
    for (const auto& [name, value] : FSaved) {
      if (value.isNull())
        qunsetenv(name.constData());
      else
        qputenv(name.constData(), value);
    }
  }
  void Set(const QByteArray& name, const QString& value) {
    if (!FSaved.count(name)) FSaved[name] = qgetenv(name.constData());
    qputenv(name.constData(), QFile::encodeName(value));
  }
  QString Trace() const {
    QFile f(FTrace);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir FDir;
  QString FHive, FInstall, FTrace;
  qint64 FAppPid = 0;
  std::map<QByteArray, QByteArray> FSaved;
};

TEST_F(SampleTools, InstallerRefusesToRunWithoutTheSilentSwitch) {
  const TProcessResult result = RunHiddenAndWait("\"" TW_SAMPLE_INSTALLER "\"");
  ASSERT_TRUE(result.Started);
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_FALSE(QFile::exists(FInstall + "/Quayline_Manager.exe"));
  EXPECT_FALSE(QFile::exists(FHive));
}

TEST_F(SampleTools, InstallerInstallsTheApplicationAndRecordsItsFolder) {
  Set("MI_INSTALLER_EXIT_CODE", "3");
  const TProcessResult result = RunHiddenAndWait("\"" TW_SAMPLE_INSTALLER "\" /VERYSILENT");
  qunsetenv("MI_INSTALLER_EXIT_CODE");
  ASSERT_TRUE(result.Started);
  EXPECT_EQ(result.ExitCode, 3) << "the exit code asked for";
  EXPECT_TRUE(Trace().contains(QRegularExpression("installer started pid=\\d+ /VERYSILENT\n")))
      << Trace().toStdString();

  const QString app = FInstall + "/Quayline_Manager.exe";
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(app).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  QFile installed(app), original(TW_SAMPLE_APP);
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
  EXPECT_TRUE(installed.readAll() == original.readAll()) << "the installed program is not the sample application";
  EXPECT_EQ(QDir(FInstall).entryList(QDir::Files | QDir::Hidden), QStringList{"Quayline_Manager.exe"});

  std::string folder;
  ASSERT_TRUE(ReadRegistryString(kUninstallKey.arg(ProductSettings::AppId).toStdString(), "Inno Setup: App Path",
                                 folder, FHive.toStdString()));
  EXPECT_EQ(QString::fromStdString(folder), FInstall);
}

TEST_F(SampleTools, ApplicationLeavesItsTraceAndClosesOnMessage1221) {
  // Started as the wizard starts it: detached, without arguments.
  ASSERT_TRUE(RunProgram("\"" TW_SAMPLE_APP "\""));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Each condition is asked once a turn: a post that went through must not be
  // asked again, since the application may have closed its window by then.
  auto waitFor = [&](auto done) {
    while (true) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  ASSERT_TRUE(waitFor([&] { return Trace().contains("application started pid="); })) << Trace().toStdString();
  const qint64 pid = FAppPid = Trace().section("pid=", 1).section(' ', 0, 0).trimmed().toLongLong();
  ASSERT_GT(pid, 0);

  // The window listens once its event loop runs; until then a post is lost, as on Windows.
  ASSERT_TRUE(waitFor([&] { return PostWindowMessage(pid, 1221, 0, 0); }));
  EXPECT_TRUE(waitFor([&] { return Trace().contains("application close-requested"); })) << Trace().toStdString();
  EXPECT_TRUE(waitFor([&] { return !QFile::exists(QString::fromStdString(WindowSocketPath(pid))); }))
      << "the application did not end";
}

}  // namespace
