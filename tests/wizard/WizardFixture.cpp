/*
 * Runs the wizard tests on the real form and services, with a loopback server in place of the
 * network and a sandbox folder in place of the user's disk. SetUp clears the shared tracker, makes
 * the sandbox, points the environment into it and installs the UI and the process terminator;
 * TearDown takes this apart in an order set by who refers to whom. In between, a test queues
 * answers, serves a signed package and calls MakeForm, which renews the services before the form
 * that keeps references to them. Box texts and exit codes collect in the fixture, analytics
 * reports in the tracker behind its lock.
 */
#include "WizardFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "platform/ProcessExit.h"
#include "profile/uConstants.h"
#include "signature/MinisignFixture.h"

QString Q(const std::string& text) { return QString::fromStdString(text); }

void TRecordingTracker::SetClientID(const std::string& id) {
  std::lock_guard guard(FLock);
  FClientId = Q(id);
}

void TRecordingTracker::SendEvent(TActionTypes action, const std::string& label) {
  std::lock_guard guard(FLock);
  FEvents.emplace_back(action, Q(label));
}

void TRecordingTracker::SendCrash(const std::string& message) {
  std::lock_guard guard(FLock);
  FCrashes << Q(message);
}

void TRecordingTracker::SendException(const std::string& message) {
  std::lock_guard guard(FLock);
  FExceptions << Q(message);
}

bool TRecordingTracker::WaitUntilSent(std::chrono::milliseconds budget) {
  std::lock_guard guard(FLock);
  FWaitBudgets.push_back(budget);
  return true;
}

// The copy is made while the lock is held, so a caller can walk the result while further reports
// are being recorded.
std::vector<std::chrono::milliseconds> TRecordingTracker::WaitBudgets() const {
  std::lock_guard guard(FLock);
  return FWaitBudgets;
}

void TRecordingTracker::Clear() {
  std::lock_guard guard(FLock);
  FWaitBudgets.clear();
  FClientId.clear();
  FEvents.clear();
  FCrashes.clear();
  FExceptions.clear();
}

QString TRecordingTracker::ClientId() const {
  std::lock_guard guard(FLock);
  return FClientId;
}

std::vector<std::pair<TActionTypes, QString>> TRecordingTracker::Events() const {
  std::lock_guard guard(FLock);
  return FEvents;
}

QStringList TRecordingTracker::Exceptions() const {
  std::lock_guard lock(FLock);
  return FExceptions;
}

QStringList TRecordingTracker::Crashes() const {
  std::lock_guard guard(FLock);
  return FCrashes;
}

// Searches FEvents directly, because Events() would lock the same non-recursive mutex a second
// time. Action and label must both match exactly.
bool TRecordingTracker::HasEvent(TActionTypes action, const QString& label) const {
  std::lock_guard guard(FLock);
  for (const auto& [a, l] : FEvents)
    if (a == action && l == label) return true;
  return false;
}

namespace {

// Two publishers made once per test program by the real minisign tool: the
// one the test form pins and one it does not.
struct TTestPublishers {
  MinisignWorkspace Workspace;
  std::optional<TMinisignKeyPair> Pinned, Other;
  TTestPublishers() {
    QString error;
    Pinned = Workspace.GenerateKeys(QStringLiteral("pinned"), error);
    Other = Workspace.GenerateKeys(QStringLiteral("other"), error);
    // Ends the whole program, so later code may dereference Pinned and Other without a check.
    if (!Pinned || !Other) qFatal("cannot make the test publisher keys: %s", qPrintable(error));
  }
};

TTestPublishers& Publishers() {
  // Constructed by the first call and kept until the program ends, so the tests share one pair of
  // publishers.
  static TTestPublishers publishers;
  return publishers;
}

}  // namespace

void WizardTest::SetUp() {
  // Made before TMPDIR points into this test's folder, so the keys outlive it.
  Publishers();
  // The tracker outlives a single test, so reports of the previous one have to go first.
  Tracker().Clear();
  // tempPath() is read before TMPDIR changes, so the sandbox lies in the usual temporary folder.
  // QTemporaryDir replaces the six X with random characters.
  Sandbox = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tw wizard XXXXXX"));
  ASSERT_TRUE(Sandbox->isValid());
  TempDir = Sandbox->filePath(QStringLiteral("temp dir"));
  InstallDir = Sandbox->filePath(QStringLiteral("Program Files/Tillwright App"));
  HiveFile = Sandbox->filePath(QStringLiteral("hive folder/registry.reg"));
  TraceFile = Sandbox->filePath(QStringLiteral("trace.txt"));
  // Just the temporary folder and the hive's parent folder are made; the install folder, the hive
  // and the trace file do not exist when a test starts.
  ASSERT_TRUE(QDir().mkpath(TempDir));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(HiveFile).path()));

  // A null array means that the variable was not set, which TearDown tells from an empty value.
  FSavedTmpDir = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(TempDir));
  qputenv("MI_REGISTRY_FILE", QFile::encodeName(HiveFile));
  qputenv("FAKE_TRACE_FILE", QFile::encodeName(TraceFile));
  qputenv("FAKE_INSTALL_DIR", QFile::encodeName(InstallDir));
  // These come from DefaultValues, not from the values a test later passes to MakeForm. A test
  // with another ExeName or AppId must set the variables itself if the two have to agree.
  qputenv("FAKE_APP_EXE", DefaultValues().ExeName.toUtf8());
  qputenv("FAKE_APP_ID", DefaultValues().AppId.toUtf8());
  qputenv("FAKE_REGISTER", "1");
  qputenv("FAKE_EXIT_CODE", "0");
  // TearDown restores TMPDIR but leaves the FAKE_ variables, so a hold set by an earlier test
  // would still apply here.
  qunsetenv("FAKE_INSTALL_HOLD");

  FPreviousUi = SetUi(&Ui);
  // The user: a question gets the next answer, a warning is read and closed.
  Ui.SetBoxPresenter([this](QMessageBox& box) {
    if (!(box.standardButtons() & QMessageBox::Yes)) {
      Warnings << box.text();
      WarningTitles << box.windowTitle();
      return QMessageBox::Ok;
    }
    Questions << box.text();
    // With Answers {true, false} the first question gets Yes and the second No; a third finds the
    // queue empty and gets No.
    if (Answers.empty()) return QMessageBox::No;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer ? QMessageBox::Yes : QMessageBox::No;
  });
  // The terminator returns to its caller, so the code after a process end goes on running and may
  // add more exit codes.
  SetProcessTerminator([this](int code) {
    if (OnTerminate) OnTerminate();
    ExitCodes.push_back(code);
  });
}

void WizardTest::TearDown() {
  // The timers go first, since their conditions and actions may look at the form or the services.
  // The form follows, then the services it refers to, with Download before the DownloadService it
  // wraps.
  FWatchers.clear();
  Form.reset();
  Ads.reset();
  Install.reset();
  Download.reset();
  DownloadService.reset();
  TConstants::GetInstance()->SetConstInterface(nullptr);
  // Both this function and the box presenter capture the fixture, so neither may stay installed
  // after it.
  SetProcessTerminator(nullptr);
  Ui.SetBoxPresenter(nullptr);
  SetUi(FPreviousUi);
  Server.Stop();
  if (FSavedTmpDir.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", FSavedTmpDir);
  Sandbox.reset();
}

TProductValues WizardTest::DefaultValues() const {
  TProductValues values;
  values.SiteUrl = Q(Server.Url("/site/"));
  values.AdsZoneUrl = Q(Server.Url("/www/delivery/afr.php?zoneid=43"));
  values.PackageUrl = Q(Server.Url("/package"));
  values.PublisherKeys = PublisherKeyLine();
  return values;
}

std::unique_ptr<TTestDownloadService> MakeDownloadService(bool AShortened) {
  auto download = std::make_unique<TTestDownloadService>();
  if (AShortened) {
    download->SetRetryTickInterval(20);
    download->SetProgressInterval(10);
  }
  return download;
}

void WizardTest::MakeServices(const TProductValues& values) {
  // The old form holds references to the services replaced below, so it must go before them.
  Form.reset();
  DownloadService = MakeDownloadService();
  Download = std::make_unique<TRetryWindowDownload>(*DownloadService);
  Install = std::make_unique<TRecordingInstallServices>(ParsePublisherKeys(values.PublisherKeys.toStdString()));
  Ads = std::make_unique<TOnlineAdSource>(nullptr, [this](const std::string& address) {
    OpenedAddresses << Q(address);
    return true;
  });
}

namespace {

std::vector<std::string> ProgramArguments(const QStringList& arguments) {
  std::vector<std::string> all{"QuaylineManagerSetup"};
  for (const QString& argument : arguments) all.push_back(argument.toStdString());
  return all;
}

}  // namespace

// The caller owns this form, and MakeServices resets only Form. Destroy the returned form before
// services are made again or the test ends.
std::unique_ptr<TTestForm> WizardTest::BuildForm(const QStringList& arguments, TProductValues values) {
  MakeServices(values);
  return std::make_unique<TTestForm>(ProgramArguments(arguments), std::move(values), *Download, *Install, *Ads);
}

TTestForm& WizardTest::MakeForm(const QStringList& arguments, TProductValues values) {
  MakeServices(values);
  Form = TWizardForm::Create<TTestForm>(ProgramArguments(arguments), std::move(values), *Download, *Install, *Ads);
  Form->Form().Show();
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(Form->Window()));
  return *Form;
}

std::string WizardTest::PackageBytes() const {
  QFile package(QStringLiteral(TW_FAKE_PACKAGE));
  if (!package.open(QIODevice::ReadOnly)) return {};
  return package.readAll().toStdString();
}

QString WizardTest::PublisherKeyLine() { return Publishers().Pinned->PublicLine; }
QString WizardTest::OtherPublisherKeyLine() { return Publishers().Other->PublicLine; }

std::string WizardTest::SignatureOf(const std::string& bytes, bool byOtherKey) const {
  TTestPublishers& publishers = Publishers();
  const QString file = publishers.Workspace.Path(QStringLiteral("signed-package"));
  QString error;
  QFile::remove(file + ".tmp");
  EXPECT_TRUE(WriteFile(file + ".tmp", QByteArray::fromStdString(bytes)));
  // QFile::rename does not replace an existing file, so the one signed by the last call has to be
  // removed.
  QFile::remove(file);
  QFile::rename(file + ".tmp", file);
  const auto signature =
      publishers.Workspace.Sign(file, (byOtherKey ? publishers.Other : publishers.Pinned)->SecretFile, false,
                                QStringLiteral("test package"), error);
  EXPECT_TRUE(signature.has_value()) << error.toStdString();
  return signature ? signature->toStdString() : std::string();
}

void WizardTest::ServePackage(const std::string& path, fixtures::Route route) {
  if (route.Body.empty()) route.Body = PackageBytes();
  ASSERT_FALSE(route.Body.empty());
  // Signs the body as served, so a body altered by the test still gets a matching signature; for a
  // mismatch, set the ".minisig" route again afterwards. This must come before the route is moved
  // from.
  Server.Set(path + ".minisig", fixtures::Route{.Body = SignatureOf(route.Body), .ContentType = "text/plain"});
  Server.Set(path, std::move(route));
}

// Polls every 5 ms. If the condition does not come true, the timer is dropped in TearDown without
// a failure, so a test has to check for itself that the action ran.
void WizardTest::When(std::function<bool()> condition, std::function<void()> action) {
  auto watcher = std::make_unique<QTimer>();
  QTimer* timer = watcher.get();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, condition = std::move(condition), action = std::move(action)] {
    if (!condition()) return;
    // Stopped before the action, which may run a nested event loop where the timer would otherwise
    // fire again.
    timer->stop();
    action();
  });
  timer->start();
  FWatchers.push_back(std::move(watcher));
}

// Returns whole lines, kind included, and an empty list if there is no trace file. The tab ends
// the kind, so "run" does not match a line of kind "runner".
QStringList WizardTest::TraceLines(const QString& kind) const {
  QFile trace(TraceFile);
  QStringList lines;
  if (!trace.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : trace.readAll().split('\n'))
    if (line.startsWith(kind.toUtf8() + '\t')) lines << QString::fromUtf8(line);
  return lines;
}

QStringList WizardTest::TempPackageFiles() const {
  // The package's own folder counts too: it must go with the file.
  return QDir(TempDir).entryList({QStringLiteral("tw_*")},
                                 QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}
