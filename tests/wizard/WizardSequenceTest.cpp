// The portable form's download-and-install sequence in both modes over fake
// services: what each way out of it leaves behind (warning, exit, package
// file, analytics hits, start pages), the cancel in each mode, and the close
// request to the running application. Natively and under Wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "WizardFormFixture.h"
#include "wizard/uInstallRules.h"

namespace {

using namespace fixtures;

using TEvents = std::vector<std::pair<TActionTypes, std::string>>;
const std::string kCancelQuestion = "Are you sure you want to cancel progress and exit setup?";
const std::string kExitQuestion = "Are you sure you want to exit setup?";
// Start writes this folder to the registry, and Program() builds on it, so the registered folder
// and the expected launch path agree.
const std::string kInstalledFolder = "Programs/Tillwright";

// Shared setup for the sequence tests. Start prepares a form that is ready to go, and Click runs
// the whole sequence synchronously and reports whether the process ended. What happened in between
// is read from the fakes: Install.Log(), Download, Ui and Tracker.
class WizardSequence : public WizardForm {
 protected:
  TTestForm& Start(const std::vector<std::string>& AArguments) {
    TTestForm& form = Make(AArguments);
    form.RunSequence = true;
    // Makes a process exit surface as TProcessEnded, which Click turns into a return value.
    ThrowOnExit = true;
    C().chkAgreeWithLicense->SetChecked(true);
    C().chkAgreeWithLevelAgreement->SetChecked(true);
    // The launch step needs both this registry value and the program file below; taking either
    // away means nothing is run.
    Install.Registry[UninstallKey("{TW-1}") + "|Inno Setup: App Path"] = kInstalledFolder;
    Install.Files.insert(Program());
    return form;
  }
  // Clicks the mode's start button; the exit code when the process ended, else -1.
  int Click() {
    // The mode is read from the visible bottom page before the click, because the sequence itself
    // switches that page.
    IButton* button = FormUpdateMode() ? C().btUpdateUpdateBottom : C().btDownload;
    try {
      // Only TProcessEnded is caught below. Any other exception, such as EOSError when no
      // temporary file can be made, passes through to the test.
      button->OnClick();
    } catch (const TProcessEnded& ended) {
      return ended.Code;
    }
    return -1;
  }
  bool FormUpdateMode() { return C().pcBottom->ActivePage() == C().tsUpdateBottom; }
  static std::string Program() { return InstalledProgramPath(kInstalledFolder, "Tillwright.exe"); }
};

TEST_F(WizardSequence, InstallModeDownloadsChecksInstallsLaunchesAndEnds) {
  Start(kInstall);
  std::vector<std::pair<int, IPage*>> seen;
  // The script stands in for the download. It runs inside Click, and the string it returns is the
  // download's error, empty for success.
  Download.Script = [&](const TDownloadProgress& AProgress) {
    seen.emplace_back(0, C().pcBottom->ActivePage());
    AProgress(1000, 400, std::nullopt);
    seen.emplace_back(C().prMain->Progress(), C().pcBottom->ActivePage());
    // A retry time instead of sizes moves the form to the marquee page, with the seconds in the
    // caption.
    AProgress(0, 0, 12);
    seen.emplace_back(0, C().pcBottom->ActivePage());
    EXPECT_EQ(C().lbProgressMarguee->Caption(), "Unable to connect. Retrying for 12 seconds...");
    return std::string();
  };
  EXPECT_EQ(Click(), 0);

  EXPECT_EQ(Download.Urls, std::vector<std::string>{"https://dl.example.test/tw.exe"});
  EXPECT_EQ(Download.FileNames, std::vector<std::string>{"tmp/tw_1.exe"});
  EXPECT_EQ(Download.RetryTimeout, 30);
  // The first and third samples store a literal 0, so they check just the page; the gauge value is
  // tested in the second, where 1000 and 400 give 400.
  EXPECT_EQ(seen,
            (std::vector<std::pair<int, IPage*>>{{0, C().tsProgress}, {400, C().tsProgress}, {0, C().tsProgressMarq}}));
  EXPECT_EQ(C().lbProcess->Caption(), "Downloading");
  EXPECT_EQ(C().lbProgressMarguee->Caption(), "Installing");
  EXPECT_FALSE(C().FCancelMargButton->Visible()) << "installing cannot be cancelled";
  // The comparison is exact, so it pins the order as well: check before install, launch before
  // clean-up. The package is deleted twice, and both entries are expected.
  EXPECT_EQ(Install.Log(), (std::vector<std::string>{
                               "create tmp/tw_1.exe",
                               "check tmp/tw_1.exe from https://dl.example.test/tw.exe",
                               "install \"tmp/tw_1.exe\" /VERYSILENT handle 7",
                               "run \"" + Program() + "\"",
                               "delete tmp/tw_1.exe",
                               "delete tmp/tw_1.exe",
                           }));
  EXPECT_EQ(Tracker->Events(), (TEvents{{atOpen, "Mini Installer"}, {atMiniInstaller, "User_downloaded_TW_success"}}));
  EXPECT_FALSE(Window().Visible()) << "the window goes before the hits get their moment";
  EXPECT_TRUE(Ui.Warnings.empty());
  EXPECT_TRUE(Ui.Questions.empty());
}

TEST_F(WizardSequence, FailuresReturnToTheStartPagesWithTheirWarning) {
  const std::string antivirus =
      "If you are using some antivirus program try to turn it off until download is complete.\r\n";
  // One row per way to fail: the first inputs drive the fakes, the rest is what the run must leave
  // behind.
  const struct {
    const char* Name;
    // Raw text from the download. The first row's blanks and line break must be gone from the
    // warning, which puts the antivirus advice in front.
    std::string DownloadError;
    bool Verified;
    std::string InstallerError;
    std::string Warning;
    // A package that fails its check counts as a failed download, but a failing installer still
    // reports success, since the download was over and verified by then.
    TEvents Events;
    std::vector<std::string> Exceptions;
  } cases[] = {
      {"download",
       " \tHost not found\r\n",
       true,
       "",
       antivirus + "Host not found",
       {{atMiniInstaller, "User_downloaded_TW_fail"}},
       {}},
      {"signature",
       "",
       false,
       "",
       "The package was not run: its signature is missing",
       {{atMiniInstaller, "User_downloaded_TW_fail"}},
       {"sig_missing"}},
      {"installer",
       "",
       true,
       "The exit code is lost",
       "The exit code is lost",
       {{atMiniInstaller, "User_downloaded_TW_success"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Holds the addresses of the two argument lists, so the mode can be told below by comparing
    // pointers.
    for (const auto* mode : {&kInstall, &kUpdate}) {
      TTestForm& form = Start(*mode);
      // A failed check carries two texts: the first is shown to the user, the second goes to the
      // tracker as an exception.
      Install.Check = TPackageCheck{c.Verified, c.Verified ? "" : "The package was not run: its signature is missing",
                                    c.Verified ? "" : "sig_missing", 7};
      Install.InstallerError = c.InstallerError;
      // The baselines are taken after Start, so that hits from opening the form, such as atOpen,
      // stay out of the slices compared below.
      const auto before = Install.Log().size();
      const auto eventsBefore = Tracker->Events().size();
      const auto exceptionsBefore = Tracker->Exceptions().size();
      Ui.Warnings.clear();
      Download.Script = [&c](const TDownloadProgress&) { return c.DownloadError; };
      EXPECT_EQ(Click(), -1) << "the wizard stays";
      EXPECT_EQ(Ui.Warnings, std::vector<std::string>{c.Warning});
      const bool update = mode == &kUpdate;
      EXPECT_EQ(C().pcBottom->ActivePage(), update ? C().tsUpdateBottom : C().tsInput);
      EXPECT_EQ(C().pcTop->ActivePage(), update ? C().tsUpdate : C().tsMain);
      EXPECT_FALSE(form.PromoTimer().Enabled());
      const auto log = Install.Log();
      // Fatal, because the next check reads the last entry as this run's own.
      ASSERT_GT(log.size(), before);
      EXPECT_EQ(log.back(), "delete " + Download.FileNames.back()) << "the package does not stay";
      // rfind with position 0 can match only at the start, so this tests for the prefix "run ".
      for (auto entry = log.begin() + static_cast<std::ptrdiff_t>(before); entry != log.end(); ++entry)
        EXPECT_NE(entry->rfind("run ", 0), 0u) << "nothing is launched";
      const TEvents events = Tracker->Events();
      EXPECT_EQ(TEvents(events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), events.end()), c.Events);
      const auto exceptions = Tracker->Exceptions();
      EXPECT_EQ(std::vector<std::string>(exceptions.begin() + static_cast<std::ptrdiff_t>(exceptionsBefore),
                                         exceptions.end()),
                c.Exceptions);
      EXPECT_TRUE(ExitCodes.empty());
      EXPECT_TRUE(C().chkAgreeWithLicense->Checked()) << "the boxes keep their state";
    }
  }
}

TEST_F(WizardSequence, ARunAfterAFailureTakesANewPackageFile) {
  Start(kInstall);
  Download.Script = [](const TDownloadProgress&) { return std::string("Timed out"); };
  EXPECT_EQ(Click(), -1);
  // Without a script the fake download succeeds, so the second click gets through to the exit.
  Download.Script = nullptr;
  EXPECT_EQ(Click(), 0);
  // The number moves on although the first file was deleted.
  EXPECT_EQ(Download.FileNames, (std::vector<std::string>{"tmp/tw_1.exe", "tmp/tw_2.exe"}));
}

TEST_F(WizardSequence, InstallModeCancelStopsTheDownloadAndEndsWithoutTheExitQuestion) {
  for (bool marquee : {false, true}) {
    Start(kInstall);
    Ui.Questions.clear();
    ExitCodes.clear();
    // Both passes share the fake download, so its counters are compared with their values before
    // the click.
    const int cancelsBefore = Download.Cancels, stopsBefore = Download.Stops;
    Download.Script = [&](const TDownloadProgress& AProgress) {
      // Sizes bring up the gauge page and a retry time the marquee page; each has its own cancel
      // button.
      AProgress(marquee ? 0 : 1000, marquee ? 0 : 10, marquee ? std::optional<int>(20) : std::nullopt);
      Ui.Answers = {false};
      (marquee ? C().FCancelMargButton : C().FCancelButton)->OnClick();
      EXPECT_EQ(Download.Cancels, cancelsBefore) << "a No lets the download go on";
      // After this Yes the click does not return: TProcessEnded leaves through the script and the
      // download call up to Click.
      Ui.Answers = {true};
      (marquee ? C().FCancelMargButton : C().FCancelButton)->OnClick();
      ADD_FAILURE() << "the process ends inside the answer, while the download is still running";
      return std::string();
    };
    EXPECT_EQ(Click(), 0) << marquee;
    EXPECT_EQ(Download.Cancels, cancelsBefore + 1);
    EXPECT_EQ(Download.Stops, stopsBefore + 1) << "the close stops what is left of the download";
    // One question for each click and no exit question, unlike the gauge cancel in update mode.
    EXPECT_EQ(Ui.Questions, (std::vector<std::string>{kCancelQuestion, kCancelQuestion}));
    EXPECT_TRUE(Ui.Warnings.empty());
    const auto log = Install.Log();
    EXPECT_EQ(log.back(), "delete " + Download.FileNames.back());
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("check", 0) == 0; }), 0)
        << "a cancelled package is never checked";
  }
}

TEST_F(WizardSequence, UpdateModeAsksTheApplicationToCloseAndCancelGoesThroughTheExitQuestion) {
  Start(kUpdate);
  Download.Script = [&](const TDownloadProgress& AProgress) {
    AProgress(1000, 10, std::nullopt);
    // Yes to the cancel, No to the exit question: the download goes on.
    Ui.Answers = {true, false};
    C().FCancelButton->OnClick();
    EXPECT_EQ(Download.Stops, 0);
    // Answers are used in the order the questions come: cancel first, then exit.
    Ui.Answers = {true, true};
    C().FCancelButton->OnClick();
    ADD_FAILURE() << "the exit question's Yes ends the process";
    return std::string();
  };
  EXPECT_EQ(Click(), 0);
  EXPECT_EQ(Ui.Questions, (std::vector<std::string>{kCancelQuestion, kExitQuestion, kCancelQuestion, kExitQuestion}));
  EXPECT_EQ(Download.Cancels, 0) << "update mode keeps its cancel buttons";
  EXPECT_EQ(Download.Stops, 1);
  EXPECT_EQ(Download.Urls, std::vector<std::string>{"https://dl.example.test/up.exe"});
  const auto log = Install.Log();
  // The close request has to come before everything else, even the creation of the package file.
  EXPECT_EQ(log.front(), "post 1221 to 4242");
  EXPECT_EQ(log.back(), "delete tmp/tw_1.exe");
}

TEST_F(WizardSequence, UpdateModeMarqueeCancelEndsQuietlyOnceTheDownloadHasEnded) {
  Start(kUpdate);
  Download.Script = [&](const TDownloadProgress& AProgress) {
    AProgress(0, 0, 25);
    Ui.Answers = {true};
    // Unlike the gauge page's button, this click returns. The script then reports a download
    // without error, and the wizard ends after it without sending a success hit.
    C().FCancelMargButton->OnClick();
    return std::string();
  };
  EXPECT_EQ(Click(), 0);
  EXPECT_EQ(Ui.Questions, std::vector<std::string>{kCancelQuestion});
  EXPECT_EQ(Download.Cancels, 0);
  EXPECT_EQ(Install.Log().back(), "delete tmp/tw_1.exe");
  EXPECT_EQ(Tracker->Events(), (TEvents{{atOpen, "Mini Installer"}})) << "neither success nor failure";
}

TEST_F(WizardSequence, UpdateModeWithoutAWindowPostsNothing) {
  // A missing argument, an empty one, one that is not a number, and zero.
  for (const auto& window : {std::string("-"), std::string(), std::string("none"), std::string("0")}) {
    std::vector<std::string> arguments = kUpdate;
    // "-": no fourth argument at all.
    if (window == "-")
      arguments.pop_back();
    else
      arguments[4] = window;
    Start(arguments);
    const auto before = Install.Log().size();
    EXPECT_EQ(Click(), 0) << window;
    const auto log = Install.Log();
    // The first entry of this run is already the package file, so no close request came before it.
    EXPECT_EQ(log[before], "create " + Download.FileNames.back()) << window;
  }
}

TEST_F(WizardSequence, AnApplicationNotFoundAfterwardsIsNotLaunchedAndTheWizardStillEnds) {
  // Each pass removes one half of what Start set up: the file while the registry value stays, or
  // the registry value while the file stays.
  for (bool registered : {false, true}) {
    Start(kInstall);
    if (registered)
      Install.Files.clear();
    else
      Install.Registry.clear();
    EXPECT_EQ(Click(), 0);
    for (const auto& entry : Install.Log()) EXPECT_NE(entry.rfind("run ", 0), 0u) << entry;
    EXPECT_TRUE(Ui.Warnings.empty());
  }
}

TEST_F(WizardSequence, NoTemporaryFileLeavesTheErrorToTheHookOnTheGaugePage) {
  TTestForm& form = Start(kInstall);
  Install.NoTempFile = true;
  EXPECT_THROW(Click(), EOSError);
  // The package file is made before the download begins, so this failure prevents any request.
  EXPECT_TRUE(Download.Urls.empty());
  EXPECT_EQ(C().pcBottom->ActivePage(), C().tsProgress);
  EXPECT_TRUE(form.PromoTimer().Enabled()) << "the banners go on turning";
}

}  // namespace
