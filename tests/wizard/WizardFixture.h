// What the wizard tests share: the product form on the Qt controls, its hooks
// pointing at a loopback server, the program's own services (the download,
// the system install services, the online ads with a recording browser),
// recording doubles for analytics, message boxes and the process end, and a
// sandbox folder (temporary folder, install folder and hive, blanks in every
// name) set as TMPDIR and MI_REGISTRY_FILE for the duration of a test.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/uAnalyticsTracker.h"
#include "wizard/uPackageDownload.h"
#include "fixtures/TestServer.h"
#include "platform/Resources.h"
#include "ui/qt/QtBalloonHint.h"
#include "ui/qt/QtControlCore.h"
#include "ui/qt/QtUi.h"
#include "wizard/uOnlineAdSource.h"
#include "wizard/uSystemInstallServices.h"
#include "wizard/uWizardForm.h"

struct TProductValues {
  QString ShortName = QStringLiteral("Test mini-installer");
  QString Code = QStringLiteral("test_code");
  QString DisplayName = QStringLiteral("Tillwright for Quayline");
  // A blank in the name: the launch must quote the program path.
  QString ExeName = QStringLiteral("Test Manager.exe");
  QString AppId = QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  QString SiteUrl;
  QString AdsZoneUrl;
  QString TrackId = QStringLiteral("UA-1234-5");
  QString PackageUrl;
  // The publisher keys packages must be signed with (';'-separated key lines).
  QString PublisherKeys;
};

// The sandbox's package files as the sequence asks for them, recorded, over
// the system's own install services.
class TRecordingInstallServices final : public IInstallServices {
 public:
  explicit TRecordingInstallServices(std::vector<TPublisherKey> AKeys) : FSystem(std::move(AKeys)) {}

  std::string CreateTempPackageFile() override {
    PackageFiles << QString::fromStdString(FSystem.CreateTempPackageFile());
    return PackageFiles.last().toStdString();
  }
  void DeleteFileIfExists(const std::string& AFileName) override { FSystem.DeleteFileIfExists(AFileName); }
  TPackageCheck CheckPackage(const std::string& AFileName, const std::string& APackageUrl) override {
    return FSystem.CheckPackage(AFileName, APackageUrl);
  }
  void RunHiddenAndWait(const std::string& ACommandLine, std::int64_t AHandle) override {
    FSystem.RunHiddenAndWait(ACommandLine, AHandle);
  }
  bool ReadRegistryString(const std::string& AKey, const std::string& AValue, std::string& AData) override {
    return FSystem.ReadRegistryString(AKey, AValue, AData);
  }
  bool FileExists(const std::string& AFileName) override { return FSystem.FileExists(AFileName); }
  void RunProgram(const std::string& ACommandLine) override { FSystem.RunProgram(ACommandLine); }
  void PostWindowMessage(std::int64_t AWindow, std::uint32_t AMessage) override {
    FSystem.PostWindowMessage(AWindow, AMessage);
  }

  // Every package file name the sequence was given.
  QStringList PackageFiles;

 private:
  TSystemInstallServices FSystem;
};

// The edition's download service in the form the tests use it, and the one
// place that names it: the swap to another download touches only this and
// MakeDownloadService.
using TTestDownloadService = TPackageDownload;
// Shortened: the retry tick and the progress throttle are brief, since the
// behaviour does not depend on their length; else the designed ones.
std::unique_ptr<TTestDownloadService> MakeDownloadService(bool AShortened = true);

// Passes the download on with the form's retry window, or with the one a test
// set, so that a test of the whole window need not wait its designed length.
class TRetryWindowDownload final : public IDownloadService {
 public:
  explicit TRetryWindowDownload(IDownloadService& ADownload) : FDownload(ADownload) {}
  std::string Download(const std::string& AUrl, const std::string& AFileName, int ARetryTimeout,
                       const TDownloadProgress& AProgress) override {
    return FDownload.Download(AUrl, AFileName, RetryTimeout.value_or(ARetryTimeout), AProgress);
  }
  void Cancel() override { FDownload.Cancel(); }
  void Stop() override { FDownload.Stop(); }

  std::optional<int> RetryTimeout;

 private:
  IDownloadService& FDownload;
};

class TTestForm final : public TWizardForm {
 public:
  TTestForm(std::vector<std::string> AArguments, TProductValues AValues, IDownloadService& ADownload,
            IInstallServices& AInstall, IAdSource& AAds)
      : TWizardForm(std::move(AArguments), &LoadResourceBytes, ADownload, AInstall, AAds), Values(std::move(AValues)) {}

  std::string GetAppShortName() override { return Values.ShortName.toStdString(); }
  std::string GetAppCode() override { return Values.Code.toStdString(); }
  std::string GetAppDisplayName() override { return Values.DisplayName.toStdString(); }
  std::string GetAppExeName() override { return Values.ExeName.toStdString(); }
  std::string GetAppId() override { return Values.AppId.toStdString(); }
  std::string GetAppSiteUrl() override { return Values.SiteUrl.toStdString(); }
  std::string GetAdsZoneUrl() override { return Values.AdsZoneUrl.toStdString(); }
  std::string GetGoogleAnalyticsTrackID() override { return Values.TrackId.toStdString(); }
  std::string InstallPackageUrl() override { return Values.PackageUrl.toStdString(); }

  // What the hooks answer; a test may change it between runs.
  TProductValues Values;

  // What Create runs, for a test that builds the form apart; and the step the
  // tests start directly, as the button does.
  using TWizardForm::btDownloadClick;
  using TWizardForm::FormCreate;

  // The window and a control's widget on the Qt controls.
  QWidget* Window() const { return QtWidgetOf(&Form()); }
  template <class TWidget = QWidget>
  TWidget* W(const IControl* AControl) const {
    return qobject_cast<TWidget*>(QtWidgetOf(AControl));
  }
  // The pages the user sees.
  QWidget* TopShown() const { return W<QStackedWidget>(Controls().pcTop)->currentWidget(); }
  QWidget* BottomShown() const { return W<QStackedWidget>(Controls().pcBottom)->currentWidget(); }
  bool TopIs(const IPage* APage) const { return TopShown() == W(APage); }
  bool BottomIs(const IPage* APage) const { return BottomShown() == W(APage); }
  QString Text(const IControl* ALabel) const { return W<QLabel>(ALabel)->text(); }
  TQtBalloonHint& Hint() const { return dynamic_cast<TQtBalloonHint&>(*Form().BalloonHint()); }
};

class TRecordingTracker : public TAnalyticsTracker {
 public:
  void SetClientID(const std::string& id) override;
  void SendEvent(TActionTypes action, const std::string& label) override;
  void SendCrash(const std::string& message) override;
  void SendException(const std::string& message) override;
  // Records the budget and answers at once: nothing here waits to be sent.
  bool WaitUntilSent(std::chrono::milliseconds budget) override;

  void Clear();
  QString ClientId() const;
  std::vector<std::pair<TActionTypes, QString>> Events() const;
  QStringList Crashes() const;
  QStringList Exceptions() const;
  bool HasEvent(TActionTypes action, const QString& label) const;
  std::vector<std::chrono::milliseconds> WaitBudgets() const;

 private:
  mutable std::mutex FLock;
  std::vector<std::chrono::milliseconds> FWaitBudgets;
  QString FClientId;
  std::vector<std::pair<TActionTypes, QString>> FEvents;
  QStringList FCrashes;
  QStringList FExceptions;
};

// The doubles the test program installs once (see main.cpp).
TRecordingTracker& Tracker();

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the form's services for values, replacing the last form's.
  void MakeServices(const TProductValues& values);
  // Builds the form without creating or showing it.
  std::unique_ptr<TTestForm> BuildForm(const QStringList& arguments, TProductValues values);
  // Creates and shows the form with the given command-line arguments (after the program).
  TTestForm& MakeForm(const QStringList& arguments = {}) { return MakeForm(arguments, DefaultValues()); }
  TTestForm& MakeForm(const QStringList& arguments, TProductValues values);
  TProductValues DefaultValues() const;

  // Serves the test package at path, and beside it its signature by the test
  // publisher; the environment tells the package how to behave.
  void ServePackage(const std::string& path, fixtures::Route route = {});
  // The ".minisig" text of bytes signed by the test publisher (or by another key).
  std::string SignatureOf(const std::string& bytes, bool byOtherKey = false) const;
  // The test publisher's public key line, and that of a key the form does not pin.
  static QString PublisherKeyLine();
  static QString OtherPublisherKeyLine();
  std::string PackageBytes() const;

  // Runs action once, from the event loop, as soon as condition holds (also
  // inside the sequence's waits).
  void When(std::function<bool()> condition, std::function<void()> action);

  // Answers for the next yes/no questions, in order; an unexpected question gets No.
  std::deque<bool> Answers;
  QStringList Questions;
  QStringList Warnings;
  // The title each warning box carried.
  QStringList WarningTitles;
  std::vector<int> ExitCodes;
  // Runs at the moment the process would end, before the code is recorded.
  std::function<void()> OnTerminate;

  QStringList TraceLines(const QString& kind) const;
  QStringList TempPackageFiles() const;  // tw_* files and folders left in the temporary folder

  fixtures::TestServer Server;
  std::unique_ptr<QTemporaryDir> Sandbox;
  QString TempDir, InstallDir, HiveFile, TraceFile;
  // The form's services; MakeForm makes them anew for each form.
  std::unique_ptr<TTestDownloadService> DownloadService;
  std::unique_ptr<TRetryWindowDownload> Download;
  std::unique_ptr<TRecordingInstallServices> Install;
  std::unique_ptr<TOnlineAdSource> Ads;
  // Every address the form asked the browser to open.
  QStringList OpenedAddresses;
  TQtUi Ui;
  std::unique_ptr<TTestForm> Form;

 private:
  IUi* FPreviousUi = nullptr;
  std::vector<std::unique_ptr<QTimer>> FWatchers;
  QByteArray FSavedTmpDir;
};

QString Q(const std::string& text);
