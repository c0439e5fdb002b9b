// The download-and-install sequence against a loopback server and a small
// package that plays installer and installed application.

#include <httplib.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "WizardFixture.h"
#include "analytics/uGoogleAnalytics.h"
#include "platform/Exception.h"
#include "platform/WindowMessage.h"
#include "platform/posix/WindowSocket.h"

namespace {

// Lead line of the warning after a failed download; the reason follows it after a CRLF. A package
// that downloads but fails its signature check is warned about without this advice.
const QString kAntivirus =
    QStringLiteral("If you are using some antivirus program try to turn it off until download is complete.");
// The gauge's cancel button asks this in both modes. In install mode a Yes ends setup; in update
// mode a Yes is followed by kExitQuestion, and only a second Yes ends it.
const QString kCancelQuestion = QStringLiteral("Are you sure you want to cancel progress and exit setup?");
const QString kExitQuestion = QStringLiteral("Are you sure you want to exit setup?");

// A body that takes seconds to arrive, so a test can act while it downloads.
fixtures::Route SlowBody() {
  // 4 << 20 is 4,194,304 bytes, which is 1024 pieces of 4096; at 10 ms a piece the body takes
  // about ten seconds. Tests that serve it cancel the download, so the zero bytes are never run.
  return fixtures::Route{.Body = std::string(4 << 20, '\0'),
                         .FaultMode = fixtures::Fault::Drip,
                         .DripChunk = 4096,
                         .DripDelay = std::chrono::milliseconds(10)};
}

// With either box unchecked, Proceed shows a hint and starts nothing, so install-mode tests call
// this before they start the download.
void AgreeToBoth(TTestForm& form) {
  form.Controls().chkAgreeWithLicense->SetChecked(true);
  form.Controls().chkAgreeWithLevelAgreement->SetChecked(true);
}

QWidget* GaugeCancel(TTestForm& form) { return form.W(form.Controls().FCancelButton); }
int GaugeValue(TTestForm& form) { return form.W<QProgressBar>(form.Controls().prMain)->value(); }
QString MarqueeText(TTestForm& form) { return form.Text(form.Controls().lbProgressMarguee); }

}  // namespace

class SequenceTest : public WizardTest {
 protected:
  // Checks the end state that successful runs share. It expects the records of a single run, so a
  // test that runs the sequence again clears the trace file, ExitCodes and the tracker, or the
  // package list, beforehand. A failed ASSERT here returns from this helper only; the calling test
  // goes on.
  void ExpectInstalledAndLaunched(TTestForm& form) {
    ASSERT_EQ(Install->PackageFiles.size(), 1);
    const QString package = Install->PackageFiles.first();
    EXPECT_TRUE(package.startsWith(TempDir + "/tw_")) << package.toStdString();
    EXPECT_TRUE(package.endsWith(".exe"));

    const QStringList installs = TraceLines("install");
    // One line means the installer was started once, not retried.
    ASSERT_EQ(installs.size(), 1);
    // The package ran from its quoted path with only the silent switch, and
    // only its owner could run it.
    EXPECT_EQ(installs.first().split('\t'), (QStringList{"install", "700", package, "/VERYSILENT"}));

    // The launched application is a process of its own and may write its trace line after the
    // wizard has finished, so this polls for up to ten seconds instead of looking once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TraceLines("launched").isEmpty(); }, 10000));
    EXPECT_EQ(TraceLines("launched").first().split('\t'),
              (QStringList{"launched", InstallDir + "/" + DefaultValues().ExeName}));
    // The package has to be gone after the installation. The next check also catches a leftover
    // under another name.
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_TRUE(TempPackageFiles().isEmpty());
    EXPECT_EQ(ExitCodes, std::vector<int>{0});
    EXPECT_TRUE(Warnings.isEmpty());
    // The window went, and analytics got its short, bounded moment before the end.
    EXPECT_TRUE(form.Window()->isHidden());
    // Comparing whole vectors proves that there was a single wait and that it had this limit.
    EXPECT_EQ(Tracker().WaitBudgets(), std::vector{TWizardForm::kAnalyticsGrace});
  }
};

// Covers both ways to start, button and Enter, and two installer exit codes. Code 3 has the same
// expected outcome as 0: the installer's exit code does not decide whether the wizard launches the
// application and ends normally.
TEST_F(SequenceTest, InstallModeDownloadsRunsTheInstallerLaunchesAndEnds) {
  const struct {
    const char* Name;
    const char* InstallerExitCode;
    bool StartWithEnter;
  } cases[] = {{"exit code 0, Proceed clicked", "0", false}, {"exit code 3, Enter on a box", "3", true}};
  ServePackage("/package");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The trace file, exit codes, requests and tracker outlive the form. Without this reset the
    // second pass would find the first pass's entries and the checks for exactly one would fail.
    QFile::remove(TraceFile);
    ExitCodes.clear();
    Server.ClearRequests();
    Tracker().Clear();
    // Set before the sequence starts, because a child process gets its environment at the moment
    // it is started.
    qputenv("FAKE_EXIT_CODE", c.InstallerExitCode);
    TTestForm& form = MakeForm();
    AgreeToBoth(form);

    if (c.StartWithEnter) {
      // Keys reach only the focused box.
      QWidget* box = form.W(form.Controls().chkAgreeWithLevelAgreement);
      form.Window()->activateWindow();
      box->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 2000));
      QTest::keyClick(box, Qt::Key_Return);
    } else
      QTest::mouseClick(form.W(form.Controls().btDownload), Qt::LeftButton);

    // The click or key press returns only when the sequence has run to its end, so the results can
    // be read here without waiting.
    const auto requests = Server.RequestsFor("/package");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    ExpectInstalledAndLaunched(form);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_success"));
    EXPECT_FALSE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_fail"));
    // The wizard ends on the marquee page, still reading "Installing" and with its cancel button
    // hidden.
    EXPECT_TRUE(form.BottomIs(form.Controls().tsProgressMarq));
    EXPECT_EQ(MarqueeText(form), "Installing");
    EXPECT_TRUE(form.W(form.Controls().FCancelMargButton)->isHidden());
    // The form goes before the next pass builds its own.
    Form.reset();
  }
}

TEST_F(SequenceTest, FailedDownloadWarnsReturnsToStartAndProceedStartsAfresh) {
  TProductValues values = DefaultValues();
  // Nothing listens on this port, so connecting fails and the retry countdown runs instead of a
  // download.
  values.PackageUrl = Q(fixtures::TestServer::ClosedPortUrl("/package"));
  TTestForm& form = MakeForm({}, values);
  // Three seconds give four texts, for 3, 2, 1 and 0, and keep the test short.
  Download->RetryTimeout = 3;
  AgreeToBoth(form);
  QStringList countdown;
  QTimer watch;
  // The text is sampled far more often than it changes, so a text equal to the last one recorded
  // is dropped and each countdown step appears once.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString text = MarqueeText(form);
    if (text.startsWith("Unable") && (countdown.isEmpty() || countdown.last() != text)) countdown << text;
  });
  // A zero interval fires on each turn of the event loop. btDownloadClick keeps handling events
  // while it waits to retry, which is what lets this timer see the countdown.
  watch.start(0);

  form.btDownloadClick();
  watch.stop();

  EXPECT_EQ(
      countdown,
      (QStringList{"Unable to connect. Retrying for 3 seconds...", "Unable to connect. Retrying for 2 seconds...",
                   "Unable to connect. Retrying for 1 seconds...", "Unable to connect. Retrying for 0 seconds..."}));
  ASSERT_EQ(Warnings.size(), 1);
  ASSERT_TRUE(Warnings[0].startsWith(kAntivirus + "\r\n")) << Warnings[0].toStdString();
  // The 2 skips the CRLF after the lead line. What remains must be a reason without blanks or line
  // ends around it.
  const QString reason = Warnings[0].mid(kAntivirus.size() + 2);
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(reason, reason.trimmed());
  // From here on the start state is checked: both pages, the install-mode height of 352, a stopped
  // promo timer, and the two boxes still ticked, so the user need not agree again.
  EXPECT_TRUE(form.BottomIs(form.Controls().tsInput));
  EXPECT_TRUE(form.TopIs(form.Controls().tsMain));
  EXPECT_EQ(form.Window()->height(), 352);
  EXPECT_FALSE(form.PromoTimer().Enabled());
  EXPECT_TRUE(form.W<QCheckBox>(form.Controls().chkAgreeWithLicense)->isChecked());
  EXPECT_TRUE(form.W<QCheckBox>(form.Controls().chkAgreeWithLevelAgreement)->isChecked());
  EXPECT_TRUE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_fail"));
  EXPECT_FALSE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_success"));
  EXPECT_TRUE(ExitCodes.empty());
  EXPECT_TRUE(TempPackageFiles().isEmpty());

  ServePackage("/package");
  // The address is changed on the living form, so the second attempt shows that it is read anew at
  // each start and that nothing from the failed one is kept.
  form.Values.PackageUrl = Q(Server.Url("/package"));
  // The name is kept for the comparison at the end; the list is emptied because
  // ExpectInstalledAndLaunched wants exactly one package.
  const QString first = Install->PackageFiles.first();
  Install->PackageFiles.clear();
  Warnings.clear();
  form.btDownloadClick();
  ExpectInstalledAndLaunched(form);
  // A new attempt gets a new file name rather than reusing that of the failed one.
  EXPECT_NE(Install->PackageFiles.first(), first);
}

TEST_F(SequenceTest, ConfirmedCancelInInstallModeEndsQuietlyWithoutAFile) {
  Server.Set("/package", SlowBody());
  TTestForm& form = MakeForm();
  AgreeToBoth(form);
  // Used up in order: No to the first cancel, Yes to the second.
  Answers = {false, true};
  // Stays at -1 unless the first step below runs, so the check for a value above 0 also proves
  // that the cancel click took place.
  int valueAtNo = -1;
  // Registered before the start because btDownloadClick does not return until the sequence is
  // over; the steps run from inside it. Waiting for a value above 0 makes sure that data is
  // already arriving.
  When([&] { return form.BottomIs(form.Controls().tsProgress) && GaugeValue(form) > 0; },
       [&] {
         QTest::mouseClick(GaugeCancel(form), Qt::LeftButton);
         // Read after the click has returned, thus after the question was answered. Only a later,
         // higher value shows that the download survived the No.
         valueAtNo = GaugeValue(form);
         // Answered No: the download must go on.
         When([&] { return GaugeValue(form) > valueAtNo; },
              [&] { QTest::mouseClick(GaugeCancel(form), Qt::LeftButton); });
       });

  form.btDownloadClick();

  EXPECT_GT(valueAtNo, 0);
  EXPECT_EQ(Questions, (QStringList{kCancelQuestion, kCancelQuestion}));
  EXPECT_EQ(ExitCodes, std::vector<int>{0});
  // The file name must have been handed out, or the check that the file is gone would prove
  // nothing.
  ASSERT_EQ(Install->PackageFiles.size(), 1);
  EXPECT_FALSE(QFile::exists(Install->PackageFiles.first()));
  EXPECT_TRUE(TempPackageFiles().isEmpty());
  EXPECT_TRUE(Warnings.isEmpty());
  EXPECT_TRUE(TraceLines("install").isEmpty());
  EXPECT_FALSE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_success"));
}

TEST_F(SequenceTest, UpdateModeCancelAsksToExitAndYesEndsWithThePartialFileGone) {
  Server.Set("/update.exe", SlowBody());
  TTestForm& form = MakeForm({"/update", Q(Server.Url("/update.exe")), "2.5.1", "0"});
  // Two answers for each cancel. The first pair is Yes to cancel and No to exit, which resumes the
  // download; the second pair is Yes twice, which ends setup.
  Answers = {true, false, true, true};
  bool packageGoneAtEnd = false;
  // The partial file is looked for at the moment the process would end, since a deletion after
  // that point would never happen in a real run. An empty package list counts as a failure, not as
  // a file that is gone.
  OnTerminate = [&] {
    packageGoneAtEnd = !Install->PackageFiles.isEmpty() && !QFile::exists(Install->PackageFiles.first());
  };
  int valueAtNo = -1;
  When([&] { return form.BottomIs(form.Controls().tsProgress) && GaugeValue(form) > 0; },
       [&] {
         // Cancel Yes, exit No: the download goes on.
         QTest::mouseClick(GaugeCancel(form), Qt::LeftButton);
         valueAtNo = GaugeValue(form);
         EXPECT_TRUE(ExitCodes.empty());
         When([&] { return GaugeValue(form) > valueAtNo; },
              [&] { QTest::mouseClick(GaugeCancel(form), Qt::LeftButton); });
       });

  QTest::mouseClick(form.W(form.Controls().btUpdateUpdateBottom), Qt::LeftButton);

  EXPECT_EQ(Questions, (QStringList{kCancelQuestion, kExitQuestion, kCancelQuestion, kExitQuestion}));
  // Only the first exit is compared. Here the end is merely recorded and the code runs on, so the
  // number of entries is left open.
  ASSERT_FALSE(ExitCodes.empty());
  EXPECT_EQ(ExitCodes.front(), 0);
  EXPECT_TRUE(packageGoneAtEnd);
}

TEST_F(SequenceTest, UpdateModePostsTheCloseRequestOnlyToANumericHandle) {
  ServePackage("/update.exe");
  // Adding the process id gives test processes that run at the same time different handles. For
  // example, process 4660 (0x1234) listens on 0x5A001234.
  const std::uint64_t handle = 0x5A000000ull + static_cast<std::uint64_t>(::getpid());
  TWindowMessageReceiver application(handle);
  ASSERT_TRUE(application.IsListening());
  const struct {
    QString Handle;
    // The empty, non-numeric and zero handles must neither bring a message nor stop the update:
    // update mode, download, installation and launch are checked for these cases too.
    bool Posted;
  } cases[] = {{QString::number(handle), true}, {"", false}, {"window", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Handle.toStdString());
    QFile::remove(TraceFile);
    ExitCodes.clear();
    Server.ClearRequests();
    Tracker().Clear();
    TTestForm& form = MakeForm({"/update", Q(Server.Url("/update.exe")), "2.5.1", c.Handle});
    ASSERT_TRUE(form.UpdateMode());

    QTest::mouseClick(form.W(form.Controls().btUpdateUpdateBottom), Qt::LeftButton);

    TWindowMessage message;
    // Checked in both directions: a message for the numeric handle, none for the other three.
    EXPECT_EQ(application.Receive(message, 0), c.Posted);
    if (c.Posted) {
      EXPECT_EQ(message.Msg, 1221u);
      EXPECT_EQ(message.WParam, 0u);
      EXPECT_EQ(message.LParam, 0);
    }
    EXPECT_EQ(Server.CountFor("/update.exe"), 1u);
    ExpectInstalledAndLaunched(form);
    Form.reset();
  }
}

TEST_F(SequenceTest, UnregisteredApplicationEndsWithoutLaunchOrMessage) {
  ServePackage("/package");
  // Tells the fake installer not to register the application, so the wizard finds nothing to
  // launch. That is not treated as a failure: the installer has run once, no warning appears and
  // the exit code is 0.
  qputenv("FAKE_REGISTER", "0");
  TTestForm& form = MakeForm();
  AgreeToBoth(form);

  form.btDownloadClick();

  EXPECT_EQ(ExitCodes, std::vector<int>{0});
  EXPECT_EQ(TraceLines("install").size(), 1);
  EXPECT_TRUE(Warnings.isEmpty());
  EXPECT_TRUE(TempPackageFiles().isEmpty());
  // A launch would have been started before the end; give it a moment to show.
  QTest::qWait(300);
  EXPECT_TRUE(TraceLines("launched").isEmpty());
}

TEST_F(SequenceTest, PackageThatCannotRunIsAFailureNotAnInstallation) {
  // A plain text body that still gets past the signature check, otherwise the warning would be the
  // one about verification. The failure comes only when the system is asked to execute the file.
  ServePackage("/package", fixtures::Route{.Body = "this is no program\n"});
  TTestForm& form = MakeForm();
  AgreeToBoth(form);

  form.btDownloadClick();

  EXPECT_TRUE(ExitCodes.empty());
  ASSERT_EQ(Warnings.size(), 1);
  // The system's own text for a file it cannot execute, and nothing else.
  EXPECT_EQ(Warnings[0], Q(SysErrorMessage(ENOEXEC)));
  // As after a failed download, the wizard returns to the input page with the consent kept and
  // does not end.
  EXPECT_TRUE(form.BottomIs(form.Controls().tsInput));
  EXPECT_TRUE(form.W<QCheckBox>(form.Controls().chkAgreeWithLicense)->isChecked());
  EXPECT_TRUE(TempPackageFiles().isEmpty());
  EXPECT_TRUE(TraceLines("launched").isEmpty());
  // The marquee page keeps no cancel button after an installation attempt.
  form.ShowBottomPage(form.Controls().tsProgressMarq);
  EXPECT_EQ(form.W(form.Controls().pcBottom)->height(), 69);
}

TEST_F(SequenceTest, PackageThatFailsItsSignatureCheckIsDeletedAndNeverRuns) {
  const std::string package = PackageBytes();
  std::string flipped = package;
  // Flips one bit in the middle and leaves the length alone, so only a check over the contents can
  // notice it.
  flipped[flipped.size() / 2] ^= 0x01;
  // Made from the intact package. It is valid for that one and must be refused for the flipped
  // copy.
  const std::string signature = SignatureOf(package);
  // Each case has its own tag, so the test also fails if one kind of signature error is reported
  // as another.
  const struct {
    const char* Name;
    std::string Body;       // what the package address serves
    std::string Signature;  // what "<package>.minisig" serves; empty: 404
    QString Tag;
  } cases[] = {
      {"no signature file", package, "", "SignatureMissing"},
      {"a flipped byte", flipped, signature, "SignatureInvalid"},
      {"signed by a key that is not pinned", package, SignatureOf(package, true), "SignatureUnknownKey"},
      {"a truncated signature file", package, signature.substr(0, signature.size() / 2), "SignatureMalformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(TraceFile);
    // ExitCodes is not cleared with the rest, because no case may end the process and it has to
    // stay empty throughout.
    Warnings.clear();
    Tracker().Clear();
    Server.Set("/package", fixtures::Route{.Body = c.Body});
    // Answered after a moment, so the page shown while the check runs can be seen.
    Server.SetHandler("/package.minisig", [signature = c.Signature](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // An empty signature stands for a file that does not exist, which is a different case from a
      // file with unusable contents.
      res.status = signature.empty() ? 404 : 200;
      res.set_content(signature, "text/plain");
    });
    TTestForm& form = MakeForm();
    AgreeToBoth(form);
    bool verifyingShown = false;
    // The caption is on show only while the check runs, so it has to be caught during
    // btDownloadClick; afterwards the input page is back.
    When([&] { return MarqueeText(form) == "Verifying"; }, [&] { verifyingShown = true; });

    form.btDownloadClick();

    EXPECT_TRUE(verifyingShown);
    EXPECT_TRUE(ExitCodes.empty());
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].startsWith("The downloaded package could not be verified and was not run."))
        << Warnings[0].toStdString();
    // The download itself succeeded, so the advice to turn off the antivirus program would mislead
    // the user here.
    EXPECT_FALSE(Warnings[0].contains(kAntivirus));
    EXPECT_EQ(Tracker().Exceptions(), QStringList{c.Tag});
    // A package that may not run is no successful download.
    EXPECT_TRUE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_fail"));
    EXPECT_FALSE(Tracker().HasEvent(atMiniInstaller, "User_downloaded_TW_success"));
    EXPECT_TRUE(TraceLines("install").isEmpty());
    EXPECT_TRUE(TempPackageFiles().isEmpty());
    EXPECT_TRUE(form.BottomIs(form.Controls().tsInput));
    Form.reset();
  }
}

TEST_F(SequenceTest, ASecondPinnedKeyVerifiesTheSamePackage) {
  ServePackage("/package");
  TProductValues values = DefaultValues();
  // A key rolled in ahead of the one the package is signed with.
  values.PublisherKeys = OtherPublisherKeyLine() + ";" + PublisherKeyLine();
  TTestForm& form = MakeForm({}, values);
  AgreeToBoth(form);

  form.btDownloadClick();

  EXPECT_EQ(ExitCodes, std::vector<int>{0});
  EXPECT_EQ(TraceLines("install").size(), 1);
}

// Closes the window in the middle of each of the two steps after the download, answers Yes, and
// checks that the package is already deleted when the process would end. Each step is held open so
// that the close cannot come too late.
TEST_F(SequenceTest, YesToExitWhileVerifyingOrInstallingDeletesThePackage) {
  const std::string package = PackageBytes();
  const std::string signature = SignatureOf(package);
  // The fake installer waits until this file exists.
  const QString installerMayEnd = Sandbox->filePath(QStringLiteral("installer may end"));
  // A file serves as the signal because the fake installer is a separate process, which the mutex
  // and condition variable below cannot reach.
  qputenv("FAKE_INSTALL_HOLD", QFile::encodeName(installerMayEnd));
  for (const QString& state : {QStringLiteral("Verifying"), QStringLiteral("Installing")}) {
    SCOPED_TRACE(state.toStdString());
    QFile::remove(installerMayEnd);
    QFile::remove(TraceFile);
    ExitCodes.clear();
    Questions.clear();
    Server.ClearRequests();
    // While "Verifying" is the state under test, the signature is held back.
    std::mutex lock;
    std::condition_variable changed;
    // False only in the "Verifying" pass. In the "Installing" pass the signature is answered at
    // once, so the sequence can reach the installer.
    bool released = state != QLatin1String("Verifying");
    const auto release = [&] {
      {
        // The handler runs on a thread of the server, so the flag changes only under the lock. The
        // inner scope frees the lock before the notification, and the woken thread can take it
        // straight away.
        std::lock_guard guard(lock);
        released = true;
      }
      changed.notify_all();
    };
    Server.Set("/package", fixtures::Route{.Body = package});
    Server.SetHandler("/package.minisig", [&](const httplib::Request&, httplib::Response& res) {
      std::unique_lock guard(lock);
      // Waiting on the flag rather than on the notification alone means that a release which comes
      // before the request is not missed.
      changed.wait(guard, [&] { return released; });
      res.set_content(signature, "text/plain");
    });
    TTestForm& form = MakeForm();
    AgreeToBoth(form);
    bool packageLeftAtEnd = true;
    OnTerminate = [&] {
      // The code runs on after a recorded end and may come here again; only the first call, with
      // ExitCodes still empty, tells what a real process would have left behind.
      if (!ExitCodes.empty()) return;  // only the end that Yes asked for
      packageLeftAtEnd = QFile::exists(Install->PackageFiles.value(0));
      // The real process is gone here; this one lets the held steps finish.
      release();
      QFile(installerMayEnd).open(QIODevice::WriteOnly);
    };
    Answers = {true};
    When(
        [&] {
          // The caption alone could be seen before the step has really begun. The extra condition
          // waits until the signature has been requested or the installer has written its trace
          // line.
          if (state == QLatin1String("Verifying"))
            return MarqueeText(form) == state && Server.CountFor("/package.minisig") == 1;
          return MarqueeText(form) == state && !TraceLines("install").isEmpty();
        },
        [&] { form.Window()->close(); });

    form.btDownloadClick();

    EXPECT_EQ(Questions.value(0), kExitQuestion);
    ASSERT_FALSE(ExitCodes.empty());
    EXPECT_EQ(ExitCodes.front(), 0);
    ASSERT_EQ(Install->PackageFiles.size(), 1);
    EXPECT_FALSE(packageLeftAtEnd) << Install->PackageFiles.first().toStdString();
    // Repeated for the case that the end was never reached: a handler still waiting would
    // otherwise hold on to this pass's lock and flag.
    release();
    // The callback refers to variables of this pass, so it must not outlive them.
    OnTerminate = nullptr;
    Form.reset();
  }
  // The variable belongs to the whole test process; left set, it would make the installers of
  // later tests wait.
  qunsetenv("FAKE_INSTALL_HOLD");
}

namespace {

// Puts a tracker in place of the recording one for one test, and back after it.
class TTrackerSwap {
 public:
  // SetAnalyticsTracker hands back the tracker it replaces, and FSaved owns that one meanwhile.
  // The destructor returns it, so the swap is undone even when an ASSERT leaves the test early.
  explicit TTrackerSwap(std::unique_ptr<TAnalyticsTracker> tracker) : FSaved(SetAnalyticsTracker(std::move(tracker))) {}
  ~TTrackerSwap() { SetAnalyticsTracker(std::move(FSaved)); }

 private:
  std::unique_ptr<TAnalyticsTracker> FSaved;
};

}  // namespace

TEST_F(SequenceTest, TheSuccessEventReachesTheCollectorBeforeTheProcessEnds) {
  Server.Set("/collect", {});
  // The real tracker, posting to this server. Its idle look at the queue is
  // put off for an hour: only the wake-up on a new hit and the wait at the
  // end can bring the event in time.
  TTrackerOptions options;
  options.CollectionHost = "127.0.0.1:" + std::to_string(Server.Port());
  options.Send.IdleInterval = std::chrono::hours(1);
  const TTrackerIdentity identity{"UA-1234-5",    "0000ABCD",         "test_code",         "Test mini-installer",
                                  "Corvane Test", "1.0.0 (Build: 1)", "http://site.test/", "1.0.0.1",
                                  {}};
  // Swapped in before the form is made, so that the wizard's events go to this tracker from its
  // creation on.
  TTrackerSwap swap(std::make_unique<TGoogleAnalyticTracker>(identity, options));
  ServePackage("/package");
  TTestForm& form = MakeForm();
  AgreeToBoth(form);
  // The fake installer is quick: the end follows the event by milliseconds.
  bool arrivedBeforeEnd = false;
  // Looks at the requests at the moment of the end. A hit that arrives later would be lost in a
  // real run, so checking after btDownloadClick would prove too little.
  OnTerminate = [&] {
    for (const auto& hit : Server.RequestsFor("/collect"))
      if (hit.Target.find("el=User_downloaded_TW_success") != std::string::npos) arrivedBeforeEnd = true;
  };

  form.btDownloadClick();

  EXPECT_EQ(ExitCodes, std::vector<int>{0});
  EXPECT_TRUE(arrivedBeforeEnd);
}
