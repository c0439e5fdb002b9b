// What the wizard tests share: a product form whose hooks point at a loopback
// server, recording doubles for analytics, dialogs and the process end, and a
// sandbox folder (temporary folder, install folder and hive, blanks in every
// name) set as TMPDIR and MI_REGISTRY_FILE for the duration of a test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "analytics/uAnalyticsTracker.h"
#include "fixtures/TestServer.h"
#include "wizard/uBaseMainForm.h"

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

class TTestForm : public TfmBaseMainForm {
  Q_OBJECT
 public:
  TTestForm(QStringList arguments, TProductValues values)
      : TfmBaseMainForm(std::move(arguments)), Values(std::move(values)) {}

  QString GetAppShortName() override { return Values.ShortName; }
  QString GetAppCode() override { return Values.Code; }
  QString GetAppDisplayName() override { return Values.DisplayName; }
  QString GetAppExeName() override { return Values.ExeName; }
  QString GetAppId() override { return Values.AppId; }
  QString GetAppSiteUrl() override { return Values.SiteUrl; }
  QString GetAdsZoneUrl() override { return Values.AdsZoneUrl; }
  std::string GetGoogleAnalyticsTrackID() override { return Values.TrackId.toStdString(); }
  QString InstallPackageUrl() override { return Values.PackageUrl; }

  // What the hooks answer; a test may change it between runs.
  TProductValues Values;

  // Every package file name the sequence was given.
  QStringList PackageFiles;
  // Every address the form asked the browser to open.
  QStringList OpenedAddresses;

 protected:
  QString GetTempPackageFileName() override {
    PackageFiles << TfmBaseMainForm::GetTempPackageFileName();
    return PackageFiles.last();
  }
  std::vector<TPublisherKey> GetPublisherKeys() override {
    return ParsePublisherKeys(Values.PublisherKeys.toStdString());
  }
  bool OpenAddress(const QString& address) override {
    OpenedAddresses << address;
    return true;
  }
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
  std::vector<int> ExitCodes;
  // Runs at the moment the process would end, before the code is recorded.
  std::function<void()> OnTerminate;

  QStringList TraceLines(const QString& kind) const;
  QStringList TempPackageFiles() const;  // tw_* left in the temporary folder

  fixtures::TestServer Server;
  std::unique_ptr<QTemporaryDir> Sandbox;
  QString TempDir, InstallDir, HiveFile, TraceFile;
  std::unique_ptr<TTestForm> Form;

 private:
  std::vector<std::unique_ptr<QTimer>> FWatchers;
  QByteArray FSavedTmpDir;
};

QString Q(const std::string& text);
