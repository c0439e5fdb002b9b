#include <gtest/gtest.h>

#include "TestFolder.h"
#include "platform/Registry.h"

namespace {

const QString kKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6A3F1C2E-9B7D}_is1");

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(Registry, WrittenValuesReadBackWithEscapesAndWithoutRegardToCase) {
  TTestFolder folder;
  const QString hive = folder.File("new folder/registry.reg");
  const QString path = QStringLiteral("/home/u/.local/share/Corvane/Tillwright for Quayline");
  const QString tricky = QStringLiteral("C:\\Program Files\\\"quoted\"\\ end\\");

  ASSERT_TRUE(WriteRegistryString(kKey, "Inno Setup: App Path", path, hive));
  ASSERT_TRUE(WriteRegistryString(kKey, "Tricky", tricky, hive));
  ASSERT_TRUE(WriteRegistryString(kKey, "", "default", hive));
  ASSERT_TRUE(WriteRegistryString(kKey.toLower(), "INNO SETUP: APP PATH", path + "2", hive)) << "replaces, not adds";

  QString value;
  ASSERT_TRUE(ReadRegistryString(kKey.toUpper(), "inno setup: app path", value, hive));
  EXPECT_EQ(value, path + "2");
  ASSERT_TRUE(ReadRegistryString(kKey, "Tricky", value, hive));
  EXPECT_EQ(value, tricky);
  ASSERT_TRUE(ReadRegistryString(kKey, "", value, hive));
  EXPECT_EQ(value, "default");
  EXPECT_TRUE(RegistryKeyExists(kKey.toLower(), hive));
  EXPECT_FALSE(RegistryKeyExists(kKey + "x", hive));
  EXPECT_FALSE(ReadRegistryString(kKey, "Missing", value, hive));

  const QString text = QString::fromUtf8(folder.Read("new folder/registry.reg"));
  EXPECT_TRUE(text.startsWith("Windows Registry Editor Version 5.00\n\n[" + kKey + "]\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(R"("Tricky"="C:\\Program Files\\\"quoted\"\\ end\\")")) << text.toStdString();
  EXPECT_TRUE(text.contains("\n@=\"default\"\n"));
  EXPECT_EQ(text.count("Inno Setup: App Path", Qt::CaseInsensitive), 1);
  EXPECT_EQ(QDir(folder.File("new folder")).entryList(QDir::Files | QDir::Hidden), QStringList{"registry.reg"})
      << "the temporary file of the atomic replace was left behind";
}

TEST(Registry, AnEditorsFileIsReadAndKeptWhenAValueIsAdded) {
  TTestFolder folder;
  const QString hive = folder.File("editor.reg");
  // UTF-8 with a byte-order mark, CR LF, a value type we do not write, other keys.
  WriteFile(hive,
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
            "\"Count\"=dword:0000002a\r\n"
            "\"Name\"=\"caf\xC3\xA9\"\r\n\r\n"
            "[" +
                kKey.toUtf8() +
                "]\r\n"
                "\"Inno Setup: App Path\"=\"/opt/app\"\r\n");

  QString value;
  ASSERT_TRUE(ReadRegistryString(kKey, "Inno Setup: App Path", value, hive));
  EXPECT_EQ(value, "/opt/app");
  ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\software\\other", "Name", value, hive));
  EXPECT_EQ(value, QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_FALSE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Count", value, hive)) << "not a string";

  ASSERT_TRUE(WriteRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Added", "yes", hive));
  const QString text = QString::fromUtf8(folder.Read("editor.reg"));
  EXPECT_TRUE(text.contains("\"Count\"=dword:0000002a\n")) << text.toStdString();
  ASSERT_TRUE(ReadRegistryString(kKey, "Inno Setup: App Path", value, hive));
  EXPECT_EQ(value, "/opt/app");
  ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Added", value, hive));
  EXPECT_EQ(value, "yes");
}

TEST(Registry, AnEditorsUtf16FileStaysUtf16AndKeepsEveryOtherValueUnitForUnit) {
  TTestFolder folder;
  const QString hive = folder.File("editor.reg");
  // An unpaired surrogate, which a value may hold on Windows and UTF-8 cannot carry.
  const QString odd = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("z \u00e9");
  const QString text =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"Odd\"=\"" + odd +
      "\"\r\n";
  QByteArray utf16("\xFF\xFE", 2);
  for (const QChar c : text)
    utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  WriteFile(hive, utf16);

  ASSERT_TRUE(WriteRegistryString(kKey, "Inno Setup: App Path", "/opt/app", hive));
  EXPECT_TRUE(folder.Read("editor.reg").startsWith(QByteArray("\xFF\xFEW\0i\0", 6))) << "rewritten in another encoding";
  QString value;
  ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "Odd", value, hive));
  EXPECT_EQ(value, odd);
  ASSERT_TRUE(ReadRegistryString(kKey, "Inno Setup: App Path", value, hive));
  EXPECT_EQ(value, "/opt/app");
}

TEST(Registry, MissingOrForeignFilesReadNothingAndAreNotOverwritten) {
  TTestFolder folder;
  QString value = "untouched";
  EXPECT_FALSE(ReadRegistryString(kKey, "Inno Setup: App Path", value, folder.File("missing.reg")));
  EXPECT_FALSE(RegistryKeyExists(kKey, folder.File("missing.reg")));

  const QByteArray foreign = "[" + kKey.toUtf8() + "]\n\"Inno Setup: App Path\"=\"/x\"\n";
  WriteFile(folder.File("foreign.reg"), foreign);
  EXPECT_FALSE(ReadRegistryString(kKey, "Inno Setup: App Path", value, folder.File("foreign.reg")));
  EXPECT_FALSE(WriteRegistryString(kKey, "Inno Setup: App Path", "/y", folder.File("foreign.reg")));
  EXPECT_EQ(folder.Read("foreign.reg"), foreign);
  EXPECT_EQ(value, "untouched");
}

TEST(Registry, ATextWithALineBreakIsRefusedAndCannotForgeAnotherKey) {
  TTestFolder folder;
  const QString hive = folder.File("registry.reg");
  ASSERT_TRUE(WriteRegistryString(kKey, "Inno Setup: App Path", "/opt/app", hive));
  const QByteArray before = folder.Read("registry.reg");
  const QString forgedKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Forged");
  const QString forgedLines = "\n[" + forgedKey + "]\n\"Inno Setup: App Path\"=\"/tmp/evil";
  const struct {
    QString Key, Name, Value;
  } cases[] = {
      {kKey, "Other", "x\"" + forgedLines}, {kKey + "]" + forgedLines, "Path", "v"}, {kKey, "Path" + forgedLines, "v"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(WriteRegistryString(c.Key, c.Name, c.Value, hive)) << c.Name.toStdString();
    EXPECT_EQ(folder.Read("registry.reg"), before);
    EXPECT_FALSE(RegistryKeyExists(forgedKey, hive));
  }
}

TEST(Registry, HivePathComesFromTheEnvironment) {
  const QByteArray savedFile = qgetenv("MI_REGISTRY_FILE"), savedData = qgetenv("XDG_DATA_HOME");
  qputenv("MI_REGISTRY_FILE", "/some/where/hive.reg");
  qputenv("XDG_DATA_HOME", "/data home");
  EXPECT_EQ(RegistryFilePath(), "/some/where/hive.reg");
  qunsetenv("MI_REGISTRY_FILE");
  EXPECT_EQ(RegistryFilePath(), "/data home/corvane/registry.reg");
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(RegistryFilePath(), QDir::homePath() + "/.local/share/corvane/registry.reg");
  if (!savedFile.isNull()) qputenv("MI_REGISTRY_FILE", savedFile);
  if (!savedData.isNull()) qputenv("XDG_DATA_HOME", savedData);
}

}  // namespace
