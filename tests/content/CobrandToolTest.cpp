/*
 * Runs the stamping tool in-process on a small program and checks the outcome by other means:
 * through TInstallerCobranding, through the raw bytes, and through the tool's own "show" command.
 * The fixture prepares an input, a logo and an output path that does not exist yet; StampArgs
 * turns them into a complete, valid command line, which the refusal test then spoils one value at
 * a time. The last test stamps a copy of the running test executable and starts it as a child
 * process, so that a real program reports its own block.
 */
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QXmlStreamReader>
#include <sstream>
#include <string>

#include "CobrandToolRun.h"
#include "CobrandingFixture.h"
#include "tools/cobrand/CobrandTool.h"
#include "ui/qt/QtPictureDecoder.h"

namespace {

// Tests compare the stored logo with a fresh call of this function, so it must give the same bytes
// each time; the plain fill keeps it repeatable.
QByteArray PngLogo() {
  QImage logo(120, 48, QImage::Format_ARGB32);
  logo.fill(QColor(20, 90, 160, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  return png;
}

// The body between the last two markers of a file.
QByteArray LastBody(const QByteArray& file) {
  // The file must hold at least two markers, as the positions are used unchecked. The second
  // search starts one byte before the closing marker so that it cannot find that marker again.
  // With 22-byte markers at 100 and 200, the body starts at 122 and is 200 - 100 - 22 = 78 bytes
  // long.
  const QByteArray m = QByteArray::fromStdString(CobrandingMarker());
  const qsizetype closing = file.lastIndexOf(m);
  const qsizetype opening = file.lastIndexOf(m, closing - 1);
  return file.mid(opening + m.size(), closing - opening - m.size());
}

class CobrandTool : public CobrandingFixture {
 protected:
  void SetUp() override {
    CobrandingFixture::SetUp();
    FSetup = Write(WindowsProgram(), QStringLiteral("setup"));
    // Owner read, write and execute, group read and execute, nothing for others: a set that a
    // newly created file would not normally get, so the later comparison shows that the tool
    // carried the permissions over.
    QFile::setPermissions(FSetup,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    FLogo = Write(PngLogo(), QStringLiteral("logo.png"));
    FOut = WorkDir() + QStringLiteral("/partner-setup");
  }
  // Each option is followed directly by its value, and the refusal test relies on that to find
  // what it replaces.
  QStringList StampArgs(const QString& name, const QString& id, const QString& url) const {
    return {"stamp", "--in", FSetup, "--out", FOut, "--name", name, "--id", id, "--url", url, "--logo", FLogo};
  }
  QString FSetup, FLogo, FOut;
};

TEST_F(CobrandTool, StampedCopyReadsBackThroughTheWizardsReader) {
  // Leading blanks must survive, the ampersand and angle brackets need escaping in XML, and the
  // accented letter takes two bytes in UTF-8.
  const QString name = QStringLiteral("  Acme & Sons <Ltd> \u00e9");
  const ToolRun run = RunTool(StampArgs(name, "A-42", "https://acme.example/?a=1&b=2"));
  ASSERT_EQ(run.code, cobrand::kExitOk) << run.err.toStdString();

  const QByteArray stamped = ReadAll(FOut);
  // The program itself is kept; only its header's checksum follows the file.
  QByteArray program = stamped.left(WindowsProgram().size());
  // The checksum field is cleared in the copy before comparing, as stamping fills it in while the
  // fixture's program has zeros there. The other bytes must match exactly, which also shows that
  // the block was put behind the program.
  program.replace(0x58 + 64, 4, QByteArray(4, '\0'));
  EXPECT_EQ(program, WindowsProgram());
  EXPECT_EQ(QFileInfo(FOut).permissions(), QFileInfo(FSetup).permissions());

  TInstallerCobranding read(FOut.toStdString());
  EXPECT_TRUE(read.IsExist());
  EXPECT_EQ(read.CompanyName(), name.toStdString());
  EXPECT_EQ(read.CobranderId(), "A-42");
  EXPECT_EQ(read.CompanyUrl(), "https://acme.example/?a=1&b=2");
  EXPECT_EQ(read.AboutLogo().Bytes(), PngLogo().toStdString());
  // The bytes were already compared; this shows that they still decode as a picture.
  EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(read.AboutLogo().Bytes())).isNull());

  // Well-formed UTF-8 with its declaration; the logo in CR LF lines of 76.
  const QByteArray body = LastBody(stamped);
  EXPECT_TRUE(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << body.left(60).toStdString();
  QXmlStreamReader xml(body);
  QString logoText;
  // atEnd() also turns true on a parse error, so the loop ends on a broken body, and hasError()
  // below tells the two endings apart.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("about_logo"))
      logoText = xml.readElementText();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // The parser turns each CR LF into LF; the raw bytes keep them.
  EXPECT_TRUE(body.contains("\r\n")) << "no CR LF line ends";
  // Empty parts are dropped because the logo's text may begin or end with a line break.
  const QStringList lines = logoText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_GT(lines.size(), 2);
  // Only the last line may be shorter than 76 characters, so the loop stops one before it. A full
  // line carries 57 bytes of the logo.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76) << "line " << i;
  EXPECT_LE(lines.last().size(), 76);
  EXPECT_EQ(QByteArray::fromBase64(lines.join(QString()).toLatin1()), PngLogo());
}

// Needs no files and so does without the fixture. Help that was asked for goes to the output with
// a success code; the same text after a mistyped option goes to the error channel with the usage
// code, leaving the output empty for scripts.
TEST(CobrandToolHelp, AskedForTheUsageItAnswersAndSucceeds) {
  for (const char* option : {"--help", "-h"}) {
    const ToolRun run = RunTool({option});
    EXPECT_EQ(run.code, cobrand::kExitOk) << option;
    EXPECT_TRUE(run.out.startsWith("usage:\n  cobrand stamp ")) << option << ": " << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("  cobrand show <setup>\n")) << option;
    EXPECT_TRUE(run.err.isEmpty()) << option;
  }
  // Not asked for: the usage comes as a complaint.
  const ToolRun wrong = RunTool({"--hlep"});
  EXPECT_EQ(wrong.code, cobrand::kExitUsage);
  EXPECT_TRUE(wrong.out.isEmpty());
  EXPECT_TRUE(wrong.err.startsWith("usage:"));
}

TEST_F(CobrandTool, ShowPrintsWhatTheWizardWouldRead) {
  ASSERT_EQ(RunTool(StampArgs("Acme", "42", "https://acme.example/")).code, cobrand::kExitOk);

  const ToolRun shown = RunTool({"show", FOut});
  EXPECT_EQ(shown.code, cobrand::kExitOk);
  // The whole output is compared, so a change in the order or the wording of the lines fails here.
  // The logo's size is that of the decoded picture, not of its Base64 text.
  EXPECT_EQ(shown.out, QStringLiteral("co-branded: yes\ncompany_name: Acme\ncobrand_id: 42\n"
                                      "company_url: https://acme.example/\nabout_logo: %1 bytes\n")
                           .arg(PngLogo().size()));

  // A program without a block is a valid answer, not an error: the code is still success and the
  // fields are printed empty.
  const ToolRun plain = RunTool({"show", FSetup});
  EXPECT_EQ(plain.code, cobrand::kExitOk);
  EXPECT_TRUE(plain.out.startsWith(QStringLiteral("co-branded: no\ncompany_name: \n"))) << plain.out.toStdString();

  // A file that cannot be read is a failure at run time; a missing argument is a mistake in the
  // command line. Callers can tell them apart by the code.
  EXPECT_EQ(RunTool({"show", WorkDir() + "/missing"}).code, cobrand::kExitFailed);
  EXPECT_EQ(RunTool({"show"}).code, cobrand::kExitUsage);
}

TEST_F(CobrandTool, RefusesWhatWouldBreakTheBlockOrTheInput) {
  const QByteArray setupBefore = ReadAll(FSetup);
  const QString marker = QString::fromStdString(CobrandingMarker());
  const QString link = WorkDir() + QStringLiteral("/link-to-setup");
  ASSERT_TRUE(QFile::link(FSetup, link));
  const QString notPicture = Write("not a picture", QStringLiteral("logo.txt"));

  // Overwrites the value behind one option of a valid command line. The option must be one that
  // StampArgs writes: for an unknown one indexOf gives -1, and the command word at index 0 would
  // be replaced.
  const auto with = [&](const QString& option, const QString& value) {
    QStringList args = StampArgs("Acme", "42", "https://acme.example/");
    args[args.indexOf(option) + 1] = value;
    return args;
  };
  // A value or path that breaks a rule gives the usage code, a file that is not there gives the
  // failure code. The marker is refused inside values because the reader takes the bytes between
  // the last two markers, so a third one within the block would move its start. The input is named
  // in three ways, which a mere comparison of path strings would not catch.
  const struct {
    const char* what;
    QStringList args;
    int code;
  } cases[] = {
      {"marker in the name", with("--name", "Acme " + marker), cobrand::kExitUsage},
      {"marker in the id", with("--id", marker), cobrand::kExitUsage},
      {"marker in the address", with("--url", "https://a.example/" + marker + "x"), cobrand::kExitUsage},
      {"control character in the name", with("--name", "Acme\r\nLtd"), cobrand::kExitUsage},
      {"output is the input", with("--out", FSetup), cobrand::kExitUsage},
      {"output is the input spelt otherwise", with("--out", WorkDir() + "/./tmp/../setup"), cobrand::kExitUsage},
      {"output is a link to the input", with("--out", link), cobrand::kExitUsage},
      {"empty id", with("--id", ""), cobrand::kExitUsage},
      {"logo that is not a picture", with("--logo", notPicture), cobrand::kExitUsage},
      {"missing logo", with("--logo", WorkDir() + "/none.png"), cobrand::kExitFailed},
      {"missing input", with("--in", WorkDir() + "/none"), cobrand::kExitFailed},
      {"missing --id", {"stamp", "--in", FSetup, "--out", FOut, "--name", "Acme"}, cobrand::kExitUsage},
      {"unknown option",
       {"stamp", "--in", FSetup, "--out", FOut, "--name", "A", "--id", "1", "--colour", "red"},
       cobrand::kExitUsage},
      {"option without value", {"stamp", "--in", FSetup, "--out", FOut, "--name", "A", "--id"}, cobrand::kExitUsage},
      {"no command", {}, cobrand::kExitUsage},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err.toStdString();
    EXPECT_FALSE(run.err.isEmpty()) << c.what;
    // No case may create the output. The file is not removed between cases, so one written by
    // mistake would make the later cases fail too; the first name reported is the guilty one.
    EXPECT_FALSE(QFileInfo::exists(FOut)) << c.what;
    // Matters most where the output is the input or a link to it, as writing there would destroy
    // the reseller's setup.
    EXPECT_EQ(ReadAll(FSetup), setupBefore) << c.what;
  }
}

// The executable under test is a real program of the platform, unlike the small one the fixture
// writes, and it must still start after stamping.
TEST_F(CobrandTool, StampedCopyOfTheProgramShowsItsOwnBlock) {
  const QString program = QCoreApplication::applicationFilePath();
  const QString copy = WorkDir() + QStringLiteral("/partner-copy");
  ASSERT_EQ(RunTool({"stamp", "--in", program, "--out", copy, "--name", "Acme", "--id", "42", "--url",
                     "https://acme.example/", "--logo", FLogo})
                .code,
            cobrand::kExitOk);

  // The child answers with five fields separated by bars: whether a block exists, name, id,
  // address and logo size. EXPECT is used because ASSERT returns without a value and would not
  // compile in a lambda that returns a string.
  const auto ask = [](const QString& executable) {
    QProcess process;
    process.start(executable, {"--print-own-cobranding"});
    EXPECT_TRUE(process.waitForFinished(60000)) << executable.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  };
  EXPECT_EQ(ask(copy), QStringLiteral("1|Acme|42|https://acme.example/|%1").arg(PngLogo().size()));
  // Stamping wrote to the copy only, so the running program must still find no block in itself.
  EXPECT_EQ(ask(program), QStringLiteral("0||||0"));
}

}  // namespace
