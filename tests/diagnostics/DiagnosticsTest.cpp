/*
 * Runs the diagnostics against real files and the Linux host itself: version texts from ELF files,
 * the volume serial and the machine token. The version tests write made-up ELF images into a test
 * folder and read them back by path. The volume and token tests depend on the machine they run on,
 * so they check form, repeatability and agreement between functions, with one fixed sample for the
 * token.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ElfFixture.h"
#include "ProductSettings.h"
#include "diagnostics/uLog.h"
#include "diagnostics/uMachineToken.h"
#include "fixtures/TestFolder.h"
#include "platform/MachineIdentity.h"
#include "platform/Volumes.h"

namespace {

using fixtures::MakeElf;
using fixtures::VersionBlock;

class VersionText : public ::testing::Test {
 protected:
  // Returns the full path, which is what GetFileVersionText takes.
  std::string Write(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    return dir.File(name);
  }
  fixtures::TTestFolder dir;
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
  // Only the byte-order field in the header is changed. The reader must refuse the file on that
  // field alone, although the version block is still intact.
  bigEndian[EI_DATA] = ELFDATA2MSB;
  std::string truncated = MakeElf(true, {{".tw_version", VersionBlock(2, 10, 0, 305)}});
  // The ELF header still describes the longer file, so reading has to notice that the last 20
  // bytes are gone.
  truncated.resize(truncated.size() - 20);

  // A block with extra bytes behind it is still read, while one cut to 51 bytes is not. The
  // section name has to match in full, so .tw_version2 does not count. Files that cannot be used
  // give an empty text in both forms and no exception.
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
    const std::string path = Write(c.name, c.file);
    EXPECT_EQ(GetFileVersionText(path, true), c.build) << c.name;
    EXPECT_EQ(GetFileVersionText(path, false), c.plain) << c.name;
  }
}

// A folder is treated like a missing file: its path exists, but there is no file to read.
TEST_F(VersionText, NamesAMissingFile) {
  const std::string missing = dir.File("missing.exe");
  for (bool build : {true, false}) {
    EXPECT_EQ(GetFileVersionText(missing, build), "File not found: " + missing);
    EXPECT_EQ(GetFileVersionText(dir.Path(), build), "File not found: " + dir.Path());
  }
}

TEST_F(VersionText, TheOwnExecutableCarriesTheProjectVersion) {
  using namespace ProductSettings;
  const std::string head =
      std::to_string(VersionMajor) + "." + std::to_string(VersionMinor) + "." + std::to_string(VersionPatch);
  // An empty path stands for the running program. Its version section has to agree with the
  // ProductSettings numbers.
  EXPECT_EQ(GetFileVersionText(std::string(), true), head + " (Build: " + std::to_string(VersionBuild) + ")");
  EXPECT_EQ(GetFileVersionText(std::string(), false), head + "." + std::to_string(VersionBuild));
}

TEST(VolumeSerial, IsTheRootFileSystemsIdShownAsTheFixedDriveC) {
  // C is the third letter, so its bit is 1 shifted by 2, and the mask of 4 says that no other
  // drive is shown.
  EXPECT_EQ(LogicalDriveMask(), 1u << 2);
  EXPECT_EQ(DriveTypeOf('C'), TDriveType::dtFixed);
  EXPECT_EQ(DriveTypeOf('c'), TDriveType::dtFixed);
  EXPECT_EQ(DriveTypeOf('A'), TDriveType::dtNoRootDir);
  std::uint32_t serial = 0;
  ASSERT_TRUE(VolumeSerialOf('C', serial));
  // The serial read from C is used again below, so this failing call must leave the variable as it
  // was.
  EXPECT_FALSE(VolumeSerialOf('D', serial));

  const std::string text = GetSystemVolumeSerial();
  EXPECT_EQ(text, FormatVolumeSerial(serial));
  EXPECT_TRUE(std::regex_match(text, std::regex("[0-9A-F]{8}"))) << text;
}

TEST(MachineToken, IsAStableOneWayDerivationOfTheMachineId) {
  const std::regex format("[0-9a-f]{32}");
  const std::string token = GetMachineClientToken();
  EXPECT_TRUE(std::regex_match(token, format)) << token;
  EXPECT_EQ(GetMachineClientToken(), token);

  std::ifstream machineId("/etc/machine-id");
  // A host without the file, or with an empty one, skips these checks. getline drops the line end,
  // so ReadMachineId must return the id without it too.
  if (std::string raw; std::getline(machineId, raw) && !raw.empty()) {
    EXPECT_EQ(ReadMachineId(), raw);
    EXPECT_NE(token, raw);
    EXPECT_EQ(token, MachineClientTokenFor(raw));
  }

  // Keyed HMAC-SHA256 of the id, computed independently; a change here moves every client id.
  const std::string sample("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(MachineClientTokenFor(sample), "8316bbe4717d1ad531661a5a286de789");
  // Blanks and line ends round the id are cut off before the derivation, so the newline at the end
  // of the file does not change the token.
  EXPECT_EQ(MachineClientTokenFor(" " + sample + "\n"), MachineClientTokenFor(sample));

  // Without a machine id the host still gets a token of its own, the same every time.
  const std::string fallback = MachineClientTokenFor(std::string());
  EXPECT_TRUE(std::regex_match(fallback, format)) << fallback;
  // An id of blanks alone is cut down to nothing and so gets the same token as an empty one.
  EXPECT_EQ(MachineClientTokenFor("  \n"), fallback);
  EXPECT_NE(fallback, MachineClientTokenFor(sample));
}

}  // namespace
