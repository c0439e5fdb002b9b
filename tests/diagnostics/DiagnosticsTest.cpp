#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ElfFixture.h"
#include "ProductSettings.h"
#include "diagnostics/uLog.h"
#include "diagnostics/uMachineToken.h"

namespace {

using fixtures::MakeElf;
using fixtures::VersionBlock;

class VersionText : public ::testing::Test {
 protected:
  QString Write(const QString& name, const std::string& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(VersionText, ReadsTheBlockOfAnyElfFileInBothForms) {
  struct Case {
    const char* name;
    std::string file;
    const char* build;
    const char* plain;
  };
  const std::string text = "\x90\x90\xC3";
  std::string bigEndian = MakeElf(true, {{".tw_version", VersionBlock(2, 10, 0, 305)}});
  bigEndian[EI_DATA] = ELFDATA2MSB;
  std::string truncated = MakeElf(true, {{".tw_version", VersionBlock(2, 10, 0, 305)}});
  truncated.resize(truncated.size() - 20);

  const Case cases[] = {
      {"elf64", MakeElf(true, {{".text", text}, {".tw_version", VersionBlock(2, 10, 0, 305)}}), "2.10.0 (Build: 305)",
       "2.10.0.305"},
      {"elf32", MakeElf(false, {{".tw_version", VersionBlock(2, 10, 0, 305)}, {".data", text}}), "2.10.0 (Build: 305)",
       "2.10.0.305"},
      // Each half is an unsigned 16-bit number.
      {"wide", MakeElf(true, {{".tw_version", VersionBlock(65535, 1, 40000, 65534)}}), "65535.1.40000 (Build: 65534)",
       "65535.1.40000.65534"},
      {"longer", MakeElf(true, {{".tw_version", VersionBlock(1, 2, 3, 4) + "tail"}}), "1.2.3 (Build: 4)", "1.2.3.4"},
      {"none", MakeElf(true, {{".text", text}}), "", ""},
      {"short", MakeElf(true, {{".tw_version", VersionBlock(2, 10, 0, 305).substr(0, 51)}}), "", ""},
      {"unsigned", MakeElf(true, {{".tw_version", VersionBlock(2, 10, 0, 305, 0xFEEF04BE)}}), "", ""},
      {"other-name", MakeElf(true, {{".tw_version2", VersionBlock(2, 10, 0, 305)}}), "", ""},
      {"big-endian", bigEndian, "", ""},
      {"truncated", truncated, "", ""},
      {"not-elf", "#!/bin/sh\necho hello\n", "", ""},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    const QString path = Write(QString::fromLatin1(c.name), c.file);
    EXPECT_EQ(GetFileVersionText(path, true).toStdString(), c.build) << c.name;
    EXPECT_EQ(GetFileVersionText(path, false).toStdString(), c.plain) << c.name;
  }
}

TEST_F(VersionText, NamesAMissingFile) {
  const QString missing = dir.filePath(QStringLiteral("missing.exe"));
  for (bool build : {true, false}) {
    EXPECT_EQ(GetFileVersionText(missing, build), QStringLiteral("File not found: ") + missing);
    EXPECT_EQ(GetFileVersionText(dir.path(), build), QStringLiteral("File not found: ") + dir.path());
  }
}

TEST_F(VersionText, TheOwnExecutableCarriesTheProjectVersion) {
  using namespace ProductSettings;
  EXPECT_EQ(
      GetFileVersionText(QString(), true),
      QStringLiteral("%1.%2.%3 (Build: %4)").arg(VersionMajor).arg(VersionMinor).arg(VersionPatch).arg(VersionBuild));
  EXPECT_EQ(GetFileVersionText(QString(), false),
            QStringLiteral("%1.%2.%3.%4").arg(VersionMajor).arg(VersionMinor).arg(VersionPatch).arg(VersionBuild));
}

TEST(VolumeSerial, IsAlwaysEightUpperCaseHexDigits) {
  const std::pair<quint32, const char*> cases[] = {
      {0, "00000000"}, {0x1, "00000001"}, {0xABC, "00000ABC"}, {0x0BADF00D, "0BADF00D"}, {0xDEADBEEF, "DEADBEEF"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(FormatVolumeSerial(serial).toStdString(), text);

  const QString serial = GetSystemVolumeSerial();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(serial).hasMatch()) << serial.toStdString();
  EXPECT_EQ(GetSystemVolumeSerial(), serial);
}

TEST(MachineToken, IsAStableOneWayDerivationOfTheMachineId) {
  const QRegularExpression format(QStringLiteral("^[0-9a-f]{32}$"));
  const QString token = GetMachineClientToken();
  EXPECT_TRUE(format.match(token).hasMatch()) << token.toStdString();
  EXPECT_EQ(GetMachineClientToken(), token);

  QFile machineId(QStringLiteral("/etc/machine-id"));
  if (machineId.open(QIODevice::ReadOnly)) {
    const QByteArray raw = machineId.readAll().trimmed();
    EXPECT_NE(token.toLatin1(), raw);
    EXPECT_EQ(token, MachineClientTokenFor(raw));
  }

  // Keyed HMAC-SHA256 of the id, computed independently; a change here moves every client id.
  const QByteArray sample("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(MachineClientTokenFor(sample), QStringLiteral("8316bbe4717d1ad531661a5a286de789"));
  EXPECT_EQ(MachineClientTokenFor(" " + sample + "\n"), MachineClientTokenFor(sample));

  // Without a machine id the host still gets a token of its own, the same every time.
  const QString fallback = MachineClientTokenFor(QByteArray());
  EXPECT_TRUE(format.match(fallback).hasMatch()) << fallback.toStdString();
  EXPECT_EQ(MachineClientTokenFor(QByteArray("  \n")), fallback);
  EXPECT_NE(fallback, MachineClientTokenFor(sample));
}

}  // namespace
