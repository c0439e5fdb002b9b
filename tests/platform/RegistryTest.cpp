/*
 * Tests a registry kept as a text file in the format of a Windows registry export. Nearly every
 * test passes its own file in a test folder, and checks both what the read functions return and
 * what bytes a write leaves on disk. Files saved by an editor in UTF-8 or in either UTF-16 byte
 * order must be readable, and the tests that write to one check that its other values survive.
 * Input that does not fit the format must be refused with the file unchanged. The last two tests
 * cover the comparison of names and the choice of the file's path from the environment.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "fixtures/TestFolder.h"
#include "platform/posix/HiveText.h"
#include "platform/posix/RegistryHive.h"

namespace {

using fixtures::TTestFolder;

const std::string kKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6A3F1C2E-9B7D}_is1";

// The cast to unsigned char is needed because tolower is undefined for the negative values a plain
// char may hold.
std::string Lower(std::string AText) {
  for (char& c : AText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return AText;
}

std::string Upper(std::string AText) {
  for (char& c : AText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return AText;
}

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
std::size_t Count(const std::string& AText, const std::string& APart) {
  std::size_t count = 0;
  for (auto at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++count;
  return count;
}

TEST(Registry, WrittenValuesReadBackWithEscapesAndWithoutRegardToCase) {
  TTestFolder folder;
  // The folder does not exist yet, so the first write has to create it as well as the file.
  const std::string hive = folder.File("new folder/registry.reg");
  const std::string path = "/home/u/.local/share/Corvane/Tillwright for Quayline";
  // Holds both characters that need escaping, and ends in a backslash. Written as it is, that last
  // backslash would escape the closing quote and the value would run on.
  const std::string tricky = "C:\\Program Files\\\"quoted\"\\ end\\";

  ASSERT_TRUE(WriteRegistryString(kKey, "Inno Setup: App Path", path, hive));
  ASSERT_TRUE(WriteRegistryString(kKey, "Tricky", tricky, hive));
  // An empty name stands for the key's default value, which the file writes as @ without quotes.
  ASSERT_TRUE(WriteRegistryString(kKey, "", "default", hive));
  ASSERT_TRUE(WriteRegistryString(Lower(kKey), "INNO SETUP: APP PATH", path + "2", hive)) << "replaces, not adds";

  std::string value;
  ASSERT_TRUE(ReadRegistryString(Upper(kKey), "inno setup: app path", value, hive));
  EXPECT_EQ(value, path + "2");
  ASSERT_TRUE(ReadRegistryString(kKey, "Tricky", value, hive));
  EXPECT_EQ(value, tricky);
  ASSERT_TRUE(ReadRegistryString(kKey, "", value, hive));
  EXPECT_EQ(value, "default");
  EXPECT_TRUE(RegistryKeyExists(Lower(kKey), hive));
  // One character longer than a key that exists: a match on the beginning alone must not count.
  EXPECT_FALSE(RegistryKeyExists(kKey + "x", hive));
  EXPECT_FALSE(ReadRegistryString(kKey, "Missing", value, hive));

  const std::string text = folder.Read("new folder/registry.reg");
  // The file starts with the header line, a blank line and the key as it was first spelled; the
  // later write in lower case did not change the spelling.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n[" + kKey + "]\n", 0), 0u) << text;
  EXPECT_NE(text.find(R"("Tricky"="C:\\Program Files\\\"quoted\"\\ end\\")"), std::string::npos) << text;
  EXPECT_NE(text.find("\n@=\"default\"\n"), std::string::npos);
  // Counted in lower case, so a second entry under the other spelling would be found too.
  EXPECT_EQ(Count(Lower(text), "inno setup: app path"), 1u);
  // Lists the whole folder, which must hold the finished file and nothing else.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("new folder")))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"registry.reg"})
      << "the temporary file of the atomic replace was left behind";
}

TEST(Registry, AnEditorsFileIsReadAndKeptWhenAValueIsAdded) {
  TTestFolder folder;
  const std::string hive = folder.File("editor.reg");
  // UTF-8 with a byte-order mark, CR LF, a value type we do not write, other keys.
  folder.Write("editor.reg",
               "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
               "\"Count\"=dword:0000002a\r\n"
               "\"Name\"=\"caf\xC3\xA9\"\r\n\r\n"
               "[" +
                   kKey +
                   "]\r\n"
                   "\"Inno Setup: App Path\"=\"/opt/app\"\r\n");

  std::string value;
  ASSERT_TRUE(ReadRegistryString(kKey, "Inno Setup: App Path", value, hive));
  EXPECT_EQ(value, "/opt/app");
  // The key is stored with capitals and asked for partly in lower case.
  ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\software\\other", "Name", value, hive));
  EXPECT_EQ(value, "caf\xC3\xA9");
  // The value is there, but as a dword, and the string reader must report failure rather than
  // return its text.
  EXPECT_FALSE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Count", value, hive)) << "not a string";

  // Adds to the first of two keys. The new line has to go into that section; at the end of the
  // file it would belong to kKey instead.
  ASSERT_TRUE(WriteRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Added", "yes", hive));
  const std::string text = folder.Read("editor.reg");
  // A value type the writer does not produce has to come through with its text intact. The pattern
  // ends in a bare LF, so it also shows that the CR LF line ends were not kept.
  EXPECT_NE(text.find("\"Count\"=dword:0000002a\n"), std::string::npos) << text;
  ASSERT_TRUE(ReadRegistryString(kKey, "Inno Setup: App Path", value, hive));
  EXPECT_EQ(value, "/opt/app");
  ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Added", value, hive));
  EXPECT_EQ(value, "yes");
}

TEST(Registry, AnEditorsUtf16FileStaysUtf16AndKeepsEveryOtherValueUnitForUnit) {
  TTestFolder folder;
  const std::string hive = folder.File("editor.reg");
  // An unpaired surrogate, which a value may hold on Windows and UTF-8 cannot carry.
  const std::u16string odd = std::u16string(u"a") + char16_t(0xD800) + u"z \u00e9";
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"Odd\"=\"" + odd +
      u"\"\r\n";
  // The little-endian byte-order mark; the loop below then writes the low byte of each unit first,
  // so 0xD800 becomes 00 D8.
  std::string utf16("\xFF\xFE", 2);
  for (const char16_t unit : text) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  folder.Write("editor.reg", utf16);

  ASSERT_TRUE(WriteRegistryString(kKey, "Inno Setup: App Path", "/opt/app", hive));
  const std::string rewritten = folder.Read("editor.reg");
  // The length of 6 is given because the text contains zero bytes, at which a plain C string would
  // end. The bytes are the mark followed by "Wi" in two-byte units.
  EXPECT_EQ(rewritten.rfind(std::string("\xFF\xFEW\0i\0", 6), 0), 0u) << "rewritten in another encoding";
  // The odd value's units are in the new file exactly as they were.
  std::string oddUnits;
  for (const char16_t unit : odd) {
    oddUnits += static_cast<char>(unit & 0xFF);
    oddUnits += static_cast<char>(unit >> 8);
  }
  // Searches for raw bytes, because converting the file to UTF-8 for the comparison could lose the
  // unpaired surrogate.
  EXPECT_NE(rewritten.find(oddUnits), std::string::npos);
  std::string value;
  ASSERT_TRUE(ReadRegistryString(kKey, "Inno Setup: App Path", value, hive));
  EXPECT_EQ(value, "/opt/app");
}

TEST(Registry, MissingOrForeignFilesReadNothingAndAreNotOverwritten) {
  TTestFolder folder;
  std::string value = "untouched";
  EXPECT_FALSE(ReadRegistryString(kKey, "Inno Setup: App Path", value, folder.File("missing.reg")));
  EXPECT_FALSE(RegistryKeyExists(kKey, folder.File("missing.reg")));

  // Holds a well-formed key and value but lacks the header line, which is enough to make it
  // foreign.
  const std::string foreign = "[" + kKey + "]\n\"Inno Setup: App Path\"=\"/x\"\n";
  folder.Write("foreign.reg", foreign);
  EXPECT_FALSE(ReadRegistryString(kKey, "Inno Setup: App Path", value, folder.File("foreign.reg")));
  EXPECT_FALSE(WriteRegistryString(kKey, "Inno Setup: App Path", "/y", folder.File("foreign.reg")));
  EXPECT_EQ(folder.Read("foreign.reg"), foreign);
  // Neither failed read may touch the output string.
  EXPECT_EQ(value, "untouched");
}

TEST(Registry, ATextWithALineBreakIsRefusedAndCannotForgeAnotherKey) {
  TTestFolder folder;
  const std::string hive = folder.File("registry.reg");
  ASSERT_TRUE(WriteRegistryString(kKey, "Inno Setup: App Path", "/opt/app", hive));
  const std::string before = folder.Read("registry.reg");
  const std::string forgedKey = "HKEY_LOCAL_MACHINE\\Forged";
  // Leaves its last value without a closing quote, because the quote the writer itself adds would
  // complete it.
  const std::string forgedLines = "\n[" + forgedKey + "]\n\"Inno Setup: App Path\"=\"/tmp/evil";
  const struct {
    std::string Key, Name, Value;
  } cases[] = {
      {kKey, "Other", "x\"" + forgedLines}, {kKey + "]" + forgedLines, "Path", "v"}, {kKey, "Path" + forgedLines, "v"}};
  // The three cases put the line break into the value, the key and the name in turn. The first two
  // also close the quote or bracket they sit in, so that the text after it would read as lines of
  // its own.
  for (const auto& c : cases) {
    EXPECT_FALSE(WriteRegistryString(c.Key, c.Name, c.Value, hive)) << c.Name;
    // Compared as a whole after each attempt, so that even a partial write would show.
    EXPECT_EQ(folder.Read("registry.reg"), before);
    EXPECT_FALSE(RegistryKeyExists(forgedKey, hive));
  }
}

TEST(Registry, AnEditorsUtf16FileIsReadInEitherByteOrder) {
  TTestFolder folder;
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
      u"\"Name\"=\"caf\u00E9 \U0001F600\"\r\n";
  for (const bool bigEndian : {false, true}) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      // The unit 0x00E9 becomes 00 E9 in big-endian order and E9 00 in little-endian.
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    folder.Write("utf16.reg", bytes);
    std::string value;
    ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\OTHER", "name", value, folder.File("utf16.reg")))
        << bigEndian;
    // The last character takes two units in UTF-16, D83D and DE00, and the reader has to join them
    // into one four-byte UTF-8 sequence. Converting each unit by itself would give different
    // bytes.
    EXPECT_EQ(value, "caf\xC3\xA9 \xF0\x9F\x98\x80") << bigEndian;
  }
}

TEST(Registry, NamesCompareWithoutRegardToCaseBeyondAsciiToo) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"Inno Setup: App Path", "INNO SETUP: APP PATH", true},
      {"caf\xC3\xA9", "CAF\xC3\x89", true},                                            // e acute
      {"\xD0\xBF\xD1\x83\xD1\x82\xD1\x8C", "\xD0\x9F\xD0\xA3\xD0\xA2\xD0\xAC", true},  // Cyrillic
      {"caf\xC3\xA9", "cafe", false},
      {"ab", "abc", false},
      {"a\xFF", "a\xFE", false},  // stray bytes stay themselves
      {"a\xFF", "A\xFF", true},
  };
  // The accented and Cyrillic pairs differ in bytes above 0x7F, so folding ASCII letters alone
  // would not match them. 0xFF and 0xFE cannot occur in valid UTF-8; if both were replaced by the
  // same substitute character, two different names would compare equal.
  for (const auto& c : cases) EXPECT_EQ(SameTextIgnoringCase(c.A, c.B), c.Same) << c.A << " / " << c.B;
}

TEST(Registry, HivePathComesFromTheEnvironment) {
  // Keeps an unset variable apart from an empty one, and copies the text because later setenv
  // calls may invalidate the pointer.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto savedFile = saved("MI_REGISTRY_FILE"), savedData = saved("XDG_DATA_HOME"), savedHome = saved("HOME");
  ::setenv("MI_REGISTRY_FILE", "/some/where/hive.reg", 1);
  ::setenv("XDG_DATA_HOME", "/data home", 1);
  // Both variables are set at this point, so this shows that the one naming the file takes
  // precedence over the data folder.
  EXPECT_EQ(RegistryFilePath(), "/some/where/hive.reg");
  ::unsetenv("MI_REGISTRY_FILE");
  EXPECT_EQ(RegistryFilePath(), "/data home/corvane/registry.reg");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", "/home/u", 1);
  // With a relative data folder the path falls back to .local/share under HOME, exactly as when
  // the variable is unset.
  EXPECT_EQ(RegistryFilePath(), "/home/u/.local/share/corvane/registry.reg") << "only an absolute data folder counts";
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(RegistryFilePath(), "/home/u/.local/share/corvane/registry.reg");
  // Later tests in this process share the environment, so each variable gets its old value back,
  // or is removed if it had none.
  for (const auto& [name, value] : {std::pair{"MI_REGISTRY_FILE", savedFile}, std::pair{"XDG_DATA_HOME", savedData},
                                    std::pair{"HOME", savedHome}}) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
}

}  // namespace
