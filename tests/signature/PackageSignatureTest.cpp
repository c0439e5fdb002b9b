/*
 * Tests package signatures at two levels, with keys and signatures made by the real minisign.
 * PackageSignatureTest calls the check on bytes and on file streams. DownloadedPackageTest adds a
 * local server that hands out the signature, and follows a package from its path on disk to a
 * descriptor that can be run. The suite setup creates the keys, one package and three signatures
 * once, and the tests share them, so a test that wants to alter or run a package works on a new
 * file of its own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <memory>
#include <ostream>
#include <random>

#include "ProductSettings.h"
#include "fixtures/TestServer.h"
#include "platform/FileStream.h"
#include "platform/posix/PosixProcess.h"
#include "signature/MinisignFixture.h"
#include "transfer/uPackageSignature.h"

// Failures name their tag instead of a number.
void PrintTo(TSignatureStatus status, std::ostream* out) {
  // gtest finds this overload through the enum's namespace, so it has to stay outside the unnamed
  // one below. An empty tag is how success is spelled.
  const std::string tag = SignatureStatusTag(status);
  *out << (tag.empty() ? std::string("Verified") : tag);
}

namespace {

const QString Comment = QStringLiteral("tillwright 2.5.1 test package");
// Each failure message must open with this sentence, followed by the particular cause.
const std::string NotRun = "The downloaded package could not be verified and was not run.\r\n";

// Bigger than one read chunk, and not a multiple of it, so every chunk boundary counts.
QByteArray MakePackage() {
  // The fixed seed gives the same package in each run, so a failure can be repeated.
  std::mt19937 random(1221);
  // 2.5 MiB plus 7 bytes, 2621447 in all. The loop fills each byte, so none is left uninitialised.
  QByteArray bytes(5 * 1024 * 1024 / 2 + 7, Qt::Uninitialized);
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Takes its own copy and changes a single bit, the smallest damage a check can be asked to notice.
QByteArray Flipped(QByteArray bytes, qsizetype at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

TPublisherKey KeyOf(const TMinisignKeyPair& pair) {
  auto key = ParsePublisherKey(pair.PublicLine.toStdString());
  // A line that does not parse yields a default key, so the test fails on its status instead of
  // reading an empty optional.
  return key ? *key : TPublisherKey{};
}

TSignatureCheck Verify(const QByteArray& package, const QByteArray& signature, const std::vector<TPublisherKey>& keys) {
  return VerifyPackageSignature(package.toStdString(), signature.toStdString(), keys);
}

// The check through the file's own stream, as a downloaded package is read.
TSignatureCheck VerifyFile(const QString& path, const QByteArray& signature, const std::vector<TPublisherKey>& keys) {
  std::unique_ptr<TFileStream> stream = TFileStream::OpenRead(QFile::encodeName(path).toStdString());
  TSignatureCheck check = VerifyPackageSignature(*stream, signature.toStdString(), keys);
  // Once past the signature file, the check reads the package to its end.
  if (check.Status != TSignatureStatus::ssSignatureMalformed && check.Status != TSignatureStatus::ssSignatureUnknownKey)
    EXPECT_EQ(stream->Position(), stream->Size());
  return check;
}

TVerifiedPackage VerifyDownloaded(const QString& path, const std::string& url, const std::vector<TPublisherKey>& keys) {
  return VerifyDownloadedPackage(QFile::encodeName(path).toStdString(), url, keys);
}

// Only for a verified package: after a failure Stream() is null.
int DescriptorOf(const TVerifiedPackage& package) { return static_cast<int>(package.Stream()->NativeHandle()); }

fixtures::Route Serving(std::string body, int status = 200) {
  fixtures::Route route;
  route.Body = std::move(body);
  route.Status = status;
  return route;
}

int FileMode(const QString& path) {
  struct stat info {};
  // lstat looks at a link itself, not at its target. With nothing at the path the answer is -1,
  // which no real mode can equal.
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class PackageSignatureTest : public ::testing::Test {
 protected:
  // Runs once per suite, and so again for the derived one, which then gets a new workspace, new
  // keys and new signatures in the same static members. Problems are only recorded in SetupError
  // here.
  static void SetUpTestSuite() {
    Workspace = std::make_unique<MinisignWorkspace>();
    if (!Workspace->IsValid()) {
      SetupError = QStringLiteral("no temporary folder");
      return;
    }
    Package = MakePackage();
    PackagePath = Workspace->Path(QStringLiteral("package.exe"));
    auto a = Workspace->GenerateKeys(QStringLiteral("a"), SetupError);
    // The second step runs only if the first worked, so SetupError keeps the text of the failure
    // that came first. The signing calls below are chained the same way.
    auto b = a ? Workspace->GenerateKeys(QStringLiteral("b"), SetupError) : std::nullopt;
    if (!a || !b) return;
    A = *a;
    B = *b;
    if (!WriteFile(PackagePath, Package)) {
      SetupError = QStringLiteral("cannot write the package");
      return;
    }
    auto prehashed = Workspace->Sign(PackagePath, A.SecretFile, false, Comment, SetupError);
    auto legacy = prehashed ? Workspace->Sign(PackagePath, A.SecretFile, true, Comment, SetupError) : std::nullopt;
    auto byB = legacy ? Workspace->Sign(PackagePath, B.SecretFile, false, Comment, SetupError) : std::nullopt;
    if (!byB) return;
    SigPrehashed = *prehashed;
    SigLegacy = *legacy;
    SigByB = *byB;
  }
  // Destroying the workspace removes the temporary folder with the secret keys in it.
  static void TearDownTestSuite() { Workspace.reset(); }

  // A failed assertion here keeps the test body from running, so no test works with missing keys
  // or signatures.
  void SetUp() override { ASSERT_TRUE(SetupError.isEmpty()) << SetupError.toStdString(); }

  // A fresh owner-only file holding bytes, as the downloader leaves one.
  QString NewFile(const QByteArray& bytes) {
    // The counter runs on across tests because they share one folder and WriteFile refuses a name
    // already in use.
    QString path = Workspace->Path(QStringLiteral("file%1.exe").arg(++FileCounter));
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
  }

  static inline std::unique_ptr<MinisignWorkspace> Workspace;
  static inline QString SetupError;
  static inline TMinisignKeyPair A, B;
  static inline QByteArray Package, SigPrehashed, SigLegacy, SigByB;
  static inline QString PackagePath;
  static inline int FileCounter = 0;
};

TEST_F(PackageSignatureTest, MinisignSignaturesVerifyFromBytesAndFile) {
  // The same signature as it would look after a conversion to Windows line ends. The comment must
  // still come back without a CR, which the comparison below checks.
  QByteArray crlf = SigPrehashed;
  crlf.replace("\n", "\r\n");
  const struct {
    const char* Name;
    QByteArray Signature;
  } cases[] = {{"prehashed", SigPrehashed}, {"legacy", SigLegacy}, {"CRLF line ends", crlf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSignatureCheck fromBytes = Verify(Package, c.Signature, {KeyOf(A)});
    EXPECT_EQ(fromBytes.Status, TSignatureStatus::ssVerified) << fromBytes.Reason;
    EXPECT_EQ(fromBytes.TrustedComment, Comment.toStdString());

    TSignatureCheck fromFile = VerifyFile(PackagePath, c.Signature, {KeyOf(A)});
    EXPECT_EQ(fromFile.Status, TSignatureStatus::ssVerified) << fromFile.Reason;
  }
}

TEST_F(PackageSignatureTest, FailuresCarryTheirStatus) {
  // Searching from size - 2 steps over the final line break and finds the one that ends line
  // three. In "a\nb\nc\nd\n", 8 bytes long, it starts at 6, finds 5 and keeps 6 bytes,
  // "a\nb\nc\n".
  QByteArray lines3 = SigPrehashed.left(SigPrehashed.lastIndexOf('\n', SigPrehashed.size() - 2) + 1);
  // The rows separate three outcomes. A text that is not a signature file is malformed. A key id
  // that matches no pinned key is unknown, as with B's signature against A alone. Once the id
  // matches, any mismatch is invalid, as when that same signature is relabelled with A's id.
  const struct {
    const char* Name;
    QByteArray Package;
    QByteArray Signature;
    std::vector<TPublisherKey> Keys;
    TSignatureStatus Expected;
  } cases[] = {
      {"flipped last byte, prehashed",
       Flipped(Package, Package.size() - 1),
       SigPrehashed,
       {KeyOf(A)},
       TSignatureStatus::ssSignatureInvalid},
      {"flipped middle byte, legacy",
       Flipped(Package, Package.size() / 2),
       SigLegacy,
       {KeyOf(A)},
       TSignatureStatus::ssSignatureInvalid},
      {"one byte appended", Package + "x", SigPrehashed, {KeyOf(A)}, TSignatureStatus::ssSignatureInvalid},
      {"signed by a key that is not pinned", Package, SigByB, {KeyOf(A)}, TSignatureStatus::ssSignatureUnknownKey},
      {"another key's signature under the pinned key id",
       Package,
       WithKeyId(SigByB, KeyOf(A)),
       {KeyOf(A)},
       TSignatureStatus::ssSignatureInvalid},
      {"tampered trusted comment",
       Package,
       WithTrustedComment(SigPrehashed, "timestamp:0\tfile:other.exe"),
       {KeyOf(A)},
       TSignatureStatus::ssSignatureInvalid},
      {"signature file cut in half",
       Package,
       SigPrehashed.left(SigPrehashed.size() / 2),
       {KeyOf(A)},
       TSignatureStatus::ssSignatureMalformed},
      {"global signature line missing", Package, lines3, {KeyOf(A)}, TSignatureStatus::ssSignatureMalformed},
      {"an error page instead",
       Package,
       "<html><body>Not here</body></html>",
       {KeyOf(A)},
       TSignatureStatus::ssSignatureMalformed},
      {"no key pinned", Package, SigPrehashed, {}, TSignatureStatus::ssSignatureUnknownKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSignatureCheck fromBytes = Verify(c.Package, c.Signature, c.Keys);
    EXPECT_EQ(fromBytes.Status, c.Expected);
    EXPECT_FALSE(fromBytes.Reason.empty());

    // The same case once more through a file stream, which must reach the same status as the check
    // on bytes.
    EXPECT_EQ(VerifyFile(NewFile(c.Package), c.Signature, c.Keys).Status, c.Expected);
  }
}

TEST_F(PackageSignatureTest, AnyPinnedKeyVerifiesSoAVendorCanRollItsKey) {
  // In both lines the matching key stands second, so a check that tried only the first would fail.
  EXPECT_TRUE(Verify(Package, SigPrehashed, {KeyOf(B), KeyOf(A)}).Verified());
  EXPECT_TRUE(Verify(Package, SigByB, {KeyOf(A), KeyOf(B)}).Verified());
}

TEST_F(PackageSignatureTest, PublicKeyLinesParse) {
  auto a = ParsePublisherKey(A.PublicLine.toStdString());
  ASSERT_TRUE(a.has_value());
  // The key id in the tool's signature is the one in its public key file.
  EXPECT_EQ(Verify(Package, SigPrehashed, {*a}).Status, TSignatureStatus::ssVerified);

  // The secret key's line is base64 too, but must not be taken for a public key.
  QString secretLine = PublicKeyLine(ReadFile(A.SecretFile));
  QString badChar = A.PublicLine;
  // The asterisk is outside the base64 alphabet, so a decoder that skips unknown characters would
  // let this line through to the later checks.
  badChar[10] = QLatin1Char('*');
  QByteArray otherAlgorithm = QByteArray::fromBase64(A.PublicLine.toLatin1());
  // Changes the second byte of the algorithm mark and leaves the length right, so only a check of
  // the mark itself can refuse it.
  otherAlgorithm[1] = 'X';
  // "RWQ" is how a valid line begins, but far too short. A full line has 56 characters for 42
  // bytes; cut to 52 it decodes to 39.
  for (const QString& bad : {QString(), QStringLiteral("RWQ"), secretLine, badChar, A.PublicLine.left(52),
                             QString::fromLatin1(otherAlgorithm.toBase64())}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_FALSE(ParsePublisherKey(bad.toStdString()).has_value());
  }

  // Blanks around a key and empty entries between semicolons are dropped, and the order is kept.
  std::vector<TPublisherKey> keys =
      ParsePublisherKeys(QStringLiteral(" %1 ;; %2 ;").arg(A.PublicLine, B.PublicLine).toStdString());
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].KeyId, KeyOf(A).KeyId);
  EXPECT_EQ(keys[1].PublicKey, KeyOf(B).PublicKey);
}

TEST_F(PackageSignatureTest, SandboxBuildPinsTheCommittedTestKey) {
  // Only the sandbox profile is expected to pin the key used here, so under any other the test is
  // skipped.
  if (QString::fromLatin1(ProductSettings::Profile) != QStringLiteral("sandbox")) GTEST_SKIP() << "release profile";
  // TW_SOURCE_DIR must point at the source tree, or the secret key is not found and signing fails.
  QString keys = qEnvironmentVariable("TW_SOURCE_DIR") + QStringLiteral("/tools/sandbox/keys/");
  QString error;
  auto signature = Workspace->Sign(PackagePath, keys + QStringLiteral("sandbox.key"), false, Comment, error);
  ASSERT_TRUE(signature.has_value()) << error.toStdString();
  EXPECT_TRUE(Verify(Package, *signature, PinnedPublisherKeys()).Verified());
}

class DownloadedPackageTest : public PackageSignatureTest {
 protected:
  std::string ServePackage(const QByteArray& signature) {
    // The signature's address is the package's with .minisig added. The package itself gets no
    // route, because the tests put it on disk directly.
    Server.Set("/download/Setup.exe.minisig", Serving(signature.toStdString()));
    return Server.Url("/download/Setup.exe");
  }
  fixtures::TestServer Server;
};

TEST_F(DownloadedPackageTest, VerifiedDescriptorKeepsTheCheckedBytesWhateverHappensToThePath) {
  QString path = NewFile(Package);
  std::string url = ServePackage(SigPrehashed);
  TVerifiedPackage verified = VerifyDownloaded(path, url, {KeyOf(A)});
  ASSERT_TRUE(verified.Verified()) << verified.ErrorMessage();
  EXPECT_TRUE(verified.FailureTag().empty());
  EXPECT_TRUE(verified.ErrorMessage().empty());
  EXPECT_EQ(Server.CountFor("/download/Setup.exe.minisig"), 1u);
  EXPECT_EQ(Server.RequestsFor("/download/Setup.exe.minisig").at(0).Method, "GET");
  // The file was written with mode 0600; passing the check adds the execute bit for the owner
  // alone.
  EXPECT_EQ(FileMode(path), 0700);

  // Someone swaps the file at the path after the check; the descriptor still holds the checked one.
  ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
  // The path now leads to a new file, while the old one lives on without a name for as long as a
  // descriptor holds it open.
  ASSERT_TRUE(WriteFile(path, QByteArray("swapped")));
  // One byte of room more than needed, so a file that had grown would show up as a longer read.
  QByteArray read(Package.size() + 1, '\0');
  // pread starts at offset 0 wherever the check left the stream's position.
  ssize_t got = ::pread(DescriptorOf(verified), read.data(), static_cast<size_t>(read.size()), 0);
  ASSERT_EQ(got, Package.size());
  read.truncate(got);
  EXPECT_TRUE(read == Package);
}

TEST_F(DownloadedPackageTest, TheSignatureOfAnAddressWithAQueryLiesBeforeTheQuery) {
  QString path = NewFile(Package);
  ServePackage(SigPrehashed);
  const std::string url = Server.Url("/download/Setup.exe?token=a.b&v=2");
  TVerifiedPackage verified = VerifyDownloaded(path, url, {KeyOf(A)});
  EXPECT_TRUE(verified.Verified()) << verified.ErrorMessage();
  const auto asked = Server.RequestsFor("/download/Setup.exe.minisig");
  ASSERT_EQ(asked.size(), 1u);
  // The suffix goes after the path and the query is kept whole, although its value a.b contains a
  // dot that could be mistaken for a file extension.
  EXPECT_EQ(asked[0].Target, "/download/Setup.exe.minisig?token=a.b&v=2");
}

TEST_F(DownloadedPackageTest, FailuresLeaveNothingToRun) {
  QString good = NewFile(Package);
  QString link = Workspace->Path(QStringLiteral("link.exe"));
  // The link leads to a correctly signed package, so being a link is the only thing wrong with it.
  ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(link).constData()), 0);
  const std::string signed_ = ServePackage(SigPrehashed);
  Server.Set("/download/Missing.exe.minisig", Serving("Not Found", 404));
  // An error answer and a refused connection share one tag, as both leave no signature to check.
  // The last three rows have a good signature on offer but no regular file at the path; an empty
  // name gives the workspace folder itself.
  const struct {
    const char* Name;
    QString Path;
    std::string Url;
    const char* Tag;
  } cases[] = {
      {"404 for the signature", NewFile(Package), Server.Url("/download/Missing.exe"), "SignatureMissing"},
      {"nobody listening", NewFile(Package), fixtures::TestServer::ClosedPortUrl("/Setup.exe"), "SignatureMissing"},
      {"package altered", NewFile(Flipped(Package, 0)), signed_, "SignatureInvalid"},
      {"link at the package path", link, signed_, "PackageReadError"},
      {"package gone", Workspace->Path(QStringLiteral("gone.exe")), signed_, "PackageReadError"},
      {"a folder at the package path", Workspace->Path(QString()), signed_, "PackageReadError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Compared again after the check, since a refused package must not become executable. For the
    // missing file both values are -1.
    int modeBefore = FileMode(c.Path);
    TVerifiedPackage result = VerifyDownloaded(c.Path, c.Url, {KeyOf(A)});
    EXPECT_FALSE(result.Verified());
    EXPECT_EQ(result.Stream(), nullptr);
    EXPECT_EQ(result.FailureTag(), c.Tag);
    // rfind with position 0 can match only at the very start, so this tests for a prefix; the size
    // check after it demands that a cause follows.
    EXPECT_EQ(result.ErrorMessage().rfind(NotRun, 0), 0u) << result.ErrorMessage();
    EXPECT_GT(result.ErrorMessage().size(), NotRun.size());
    EXPECT_EQ(FileMode(c.Path), modeBefore);
  }
  // FileMode saw only the link in its row, so the target is checked here on its own.
  EXPECT_EQ(FileMode(good), 0600);
}

TEST_F(DownloadedPackageTest, InstallerRunsFromTheVerifiedDescriptor) {
  // A real program is needed because this test runs the package. The copy starts without an
  // execute bit and gets it from the verification.
  QString path = NewFile(ReadFile(QStringLiteral("/bin/true")));
  QString error;
  auto signature = Workspace->Sign(path, A.SecretFile, false, Comment, error);
  ASSERT_TRUE(signature.has_value()) << error.toStdString();
  TVerifiedPackage verified = VerifyDownloaded(path, ServePackage(*signature), {KeyOf(A)});
  ASSERT_TRUE(verified.Verified()) << verified.ErrorMessage();

  ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
  ASSERT_TRUE(WriteFile(path, ReadFile(QStringLiteral("/bin/false"))));
  // Makes the swapped file runnable, so that starting it by path ends with exit code 1 and not
  // with a failure to start.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);

  // The path is still passed as the program's name, but the descriptor decides what runs: 0 is the
  // exit code of the verified /bin/true, 1 would be that of /bin/false.
  TProcessResult byDescriptor = SpawnHiddenAndWait({path.toStdString(), "/VERYSILENT"}, DescriptorOf(verified));
  ASSERT_TRUE(byDescriptor.Started) << byDescriptor.StartError;
  EXPECT_EQ(byDescriptor.ExitCode, 0);
  // The path alone would have run the swapped file.
  EXPECT_EQ(SpawnHiddenAndWait({path.toStdString(), "/VERYSILENT"}).ExitCode, 1);
}

}  // namespace
