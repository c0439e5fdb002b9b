// A signed setup stays signed when a reseller stamps it. The signatures are
// made and checked by osslsigncode over a throwaway certificate that the suite
// makes with openssl; no key is kept anywhere.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sstream>

#include "CobrandToolRun.h"
#include "CobrandingFixture.h"
#include "tools/cobrand/CobrandTool.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

// Offsets into a 64-bit Windows program whose PE signature sits at 0x40: 4 signature bytes and 20
// bytes of file header put the optional header at 0x58. The checksum lies 64 bytes into it, so at
// 152. They hold only for a program laid out this way.
constexpr int kChecksumOffset = 0x58 + 64;
// The data directories of a PE32+ optional header begin 112 bytes in, at 8 bytes an entry, and
// entry 4 is the certificate table: 88 + 112 + 32 = 232. Its first four bytes are a file offset,
// the next four a size.
constexpr int kSecurityDirectory = 0x58 + 112 + 4 * 8;

// A code of -1 means the program did not start, timed out or crashed; otherwise it is the
// program's own exit code.
struct Ran {
  int code;
  QString out, err;
};

// Runs a program to its end and collects both output channels. A program that cannot be started
// makes waitForFinished return false as well, so a machine without openssl or osslsigncode reports
// "did not finish" rather than an exit code.
Ran Exec(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(120000)) return {-1, {}, program + " did not finish"};
  const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return {code, QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Reads four bytes as a little-endian number, highest byte first in the loop: 78 56 34 12 gives
// 0x12345678. The cast to quint8 keeps a byte such as 0xFF from being sign-extended over the bits
// already gathered. The caller must make sure that four bytes exist at the offset.
quint32 Le32(const QByteArray& bytes, int at) {
  quint32 value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<quint8>(bytes[at + i]);
  return value;
}

QByteArray Png(int width, int height, bool noise) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(20, 90, 160, 200));
  // Noise does not compress: a logo of a few hundred KiB from a small picture.
  if (noise)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.setPixel(x, y, QRandomGenerator::global()->generate());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The key and the certificate are made once for the suite, since generating an RSA key is slow,
// while the unsigned and signed programs are made afresh for each test. Key() and Cert()
// dereference FKeys, so they may be called only between SetUpTestSuite and TearDownTestSuite.
class SignedStamp : public CobrandingFixture {
 protected:
  static void SetUpTestSuite() {
    FKeys = std::make_unique<QTemporaryDir>();
    // The key is written without a passphrase, so signing never prompts. The certificate carries
    // the code signing usage and is self-signed, which lets Verify pass the same file as the
    // trusted root.
    const Ran made = Exec("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                      "/CN=Tillwright test signer", "-addext", "extendedKeyUsage=codeSigning",
                                      "-keyout", Key(), "-out", Cert()});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
  }
  // Destroying the QTemporaryDir deletes the folder, and the private key with it.
  static void TearDownTestSuite() { FKeys.reset(); }
  static QString Key() { return FKeys->filePath("key.pem"); }
  static QString Cert() { return FKeys->filePath("cert.pem"); }

  void SetUp() override {
    CobrandingFixture::SetUp();
    FUnsigned = Write(WindowsProgram(), "setup.exe");
    FSigned = WorkDir() + "/signed.exe";
    // A failed signing ends SetUp with a fatal failure, and the test body is then skipped instead
    // of running on a missing file.
    const Ran signing = Exec(
        "osslsigncode", {"sign", "-certs", Cert(), "-key", Key(), "-h", "sha256", "-in", FUnsigned, "-out", FSigned});
    ASSERT_EQ(signing.code, 0) << signing.out.toStdString() << signing.err.toStdString();
    // Only the path is set here; the file must not exist until the tool writes it.
    FOut = WorkDir() + "/partner-setup.exe";
  }

  static Ran Verify(const QString& path) { return Exec("osslsigncode", {"verify", "-CAfile", Cert(), "-in", path}); }

  // What osslsigncode calls the file's checksum when the header agrees with
  // its own computation; empty when they differ.
  static QString AgreedChecksum(const Ran& verified) {
    // The pattern takes the checksum line with its eight upper-case digits. That line alone is not
    // enough, so the output must also lack the tool's complaint about an invalid checksum. An
    // empty result can never equal the eight digits the caller compares it with, so a disagreement
    // fails the test.
    const auto match =
        QRegularExpression("^PE checksum\\s*: ([0-9A-F]{8})$", QRegularExpression::MultilineOption).match(verified.out);
    return match.hasMatch() && !verified.out.contains("invalid PE checksum") ? match.captured(1) : QString();
  }

  QString FUnsigned, FSigned, FOut;
  static std::unique_ptr<QTemporaryDir> FKeys;
};
std::unique_ptr<QTemporaryDir> SignedStamp::FKeys;

TEST_F(SignedStamp, EveryStampReadsBackOnceAndASignedOneStillVerifies) {
  const QString smallLogo = Write(Png(120, 48, false), "logo.png");
  const QString largeLogo = Write(Png(300, 300, true), "large.png");
  // Guards the premise of the large cases: 300 x 300 random pixels are 360,000 raw bytes, and the
  // PNG must stay above 307,200 of them.
  ASSERT_GT(QFileInfo(largeLogo).size(), 300 * 1024);

  // Restamp first stamps with the large logo and then with the small one, so the new block is much
  // shorter than the one it replaces and leftovers of the old one would show.
  enum How { First, Restamp, LargeLogo };
  const struct {
    const char* what;
    bool isSigned;
    How how;
  } cases[] = {
      {"unsigned, first stamp", false, First},    {"unsigned, stamped again", false, Restamp},
      {"unsigned, large logo", false, LargeLogo}, {"signed, first stamp", true, First},
      {"signed, stamped again", true, Restamp},   {"signed, large logo", true, LargeLogo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this an output left by the previous case could be read as the result of this one.
    QFile::remove(FOut);
    QString input = c.isSigned ? FSigned : FUnsigned;
    if (c.how == Restamp) {
      const QString earlier = WorkDir() + "/earlier.exe";
      QFile::remove(earlier);
      ASSERT_EQ(RunTool({"stamp", "--in", input, "--out", earlier, "--name", "Old Reseller", "--id", "OLD-1", "--logo",
                      largeLogo})
                    .code,
                cobrand::kExitOk);
      input = earlier;
    }
    const QString logo = c.how == LargeLogo ? largeLogo : smallLogo;
    const ToolRun stamped = RunTool({"stamp", "--in", input, "--out", FOut, "--name", "Acme & Sons", "--id", "A-42", "--url",
                              "https://acme.example/", "--logo", logo});
    ASSERT_EQ(stamped.code, cobrand::kExitOk) << stamped.err.toStdString();
    EXPECT_EQ(stamped.out.contains("already carried a block"), c.how == Restamp) << stamped.out.toStdString();

    const QByteArray bytes = ReadAll(FOut);
    // One marker belongs to the program and two enclose the block. A second stamp that added a
    // block instead of replacing it would give five.
    EXPECT_EQ(bytes.count(Marker()), 3) << "the program's own marker and one block";

    TInstallerCobranding read(FOut.toStdString());
    EXPECT_EQ(read.CompanyName(), "Acme & Sons");
    EXPECT_EQ(read.CobranderId(), "A-42");
    EXPECT_EQ(read.CompanyUrl(), "https://acme.example/");
    EXPECT_EQ(read.AboutLogo().Bytes(), ReadAll(logo).toStdString());

    const Ran verified = Verify(FOut);
    if (c.isSigned) {
      EXPECT_EQ(verified.code, 0) << verified.out.toStdString() << verified.err.toStdString();
      EXPECT_TRUE(verified.out.contains("Signature verification: ok")) << verified.out.toStdString();
      // The table, block and padding included, still ends the file.
      EXPECT_EQ(Le32(bytes, kSecurityDirectory) + Le32(bytes, kSecurityDirectory + 4), quint32(bytes.size()));
      // Entries of a certificate table are aligned to 8 bytes, so a signed file has to end on such
      // a border after the block went in.
      EXPECT_EQ(bytes.size() % 8, 0);
    } else {
      // The unsigned cases show that Verify can say no, so the zero expected above carries weight.
      EXPECT_NE(verified.code, 0) << "an unsigned file verified";
    }
    // The header's value is written the way the tool prints it, as eight upper-case digits with
    // leading zeros: 0x1A2B becomes "00001A2B". This holds for unsigned files too, because
    // stamping changes their bytes as well.
    EXPECT_EQ(AgreedChecksum(verified), QString("%1").arg(Le32(bytes, kChecksumOffset), 8, 16, QChar('0')).toUpper())
        << verified.out.toStdString();
  }
}

// The old way, a block behind the signature, must fail the same check, or the
// check above would prove nothing.
TEST_F(SignedStamp, ABlockAppendedBehindTheSignatureFailsVerification) {
  // Shows that the signed file verifies before the block is appended, so the failure below comes
  // from the added bytes.
  ASSERT_EQ(Verify(FSigned).code, 0);
  const QString appended =
      Write(ReadAll(FSigned) + Block("<cobranding><company_name>A</company_name></cobranding>"), "appended.exe");
  const Ran verified = Verify(appended);
  EXPECT_NE(verified.code, 0) << verified.out.toStdString();
  EXPECT_FALSE(verified.out.contains("Signature verification: ok"));
}

TEST_F(SignedStamp, RefusesFilesItCannotStampAndLeavesThemAlone) {
  const QByteArray signedBytes = ReadAll(FSigned);
  const int table = static_cast<int>(Le32(signedBytes, kSecurityDirectory));
  // Returns a copy of the signed file with some bytes overwritten in place. The length does not
  // change, so each such case differs from a valid file in just those bytes.
  const auto with = [&](int at, const QByteArray& bytes) {
    return QByteArray(signedBytes).replace(at, bytes.size(), bytes);
  };
  QByteArray noise(4096, '\0');
  for (char& byte : noise) byte = static_cast<char>(QRandomGenerator::global()->generate());

  // An entry in the table starts with a 4-byte length, then a 2-byte revision, a 2-byte type at +6
  // and the signature data at +8; the three "entry" and "signature data" cases damage one of these
  // each. Byte strings holding zeros are given with their length, because a plain literal would
  // end at the first zero.
  const struct {
    const char* what;
    QByteArray file;
    const char* message;
  } cases[] = {
      {"signed file cut short", signedBytes.left(signedBytes.size() - 100), "malformed certificate table"},
      {"program cut inside its headers", WindowsProgram().left(300), "is not a Windows program"},
      {"bytes behind the certificate table", signedBytes + Block("<cobranding/>"), "data behind its certificate table"},
      {"entry longer than the table", with(table, QByteArray("\xff\xff\x00\x00", 4)), "malformed certificate table"},
      {"entry that is no signature", with(table + 6, QByteArray("\x01\x00", 2)), "malformed certificate table"},
      {"signature data that is no DER element", with(table + 8, "\x04"), "malformed certificate table"},
      {"random bytes", noise, "neither a Windows nor a Linux program"},
      {"empty file", QByteArray(), "neither a Windows nor a Linux program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString input = Write(c.file, "refused.exe");
    const ToolRun run = RunTool({"stamp", "--in", input, "--out", FOut, "--name", "Acme", "--id", "42"});
    // The refusal code differs from the usage code: the arguments are fine here and the file is at
    // fault.
    EXPECT_EQ(run.code, cobrand::kExitRefused);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nothing was written")) << run.err.toStdString();
    EXPECT_EQ(ReadAll(input), c.file);
    // Looks for the output and for leftovers whose names begin like it, so a half-written file
    // would be noticed.
    EXPECT_EQ(QDir(WorkDir()).entryList({"partner-setup*"}, QDir::Files | QDir::Hidden), QStringList());
  }
}

}  // namespace
