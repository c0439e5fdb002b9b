// What an elevated run relies on, on the real calls under Wine: the package's
// folder that only administrators may write, the package left to the next
// restart when it cannot go, the starts handed to the desktop's shell (the
// system's, and a stand-in that answers or not) with the wizard's own start
// only where none answers, and a temporary folder longer than MAX_PATH.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DebugLog.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/OpenUrl.h"
#include "platform/Process.h"
#include "platform/TempFiles.h"
#include "platform/win32/DesktopShell.h"
#include "platform/win32/PrivateFolder.h"
#include "platform/win32/WinText.h"
#include "wizard/uSystemInstallServices.h"

namespace {

std::wstring SidText(PSID ASid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(ASid, &text)) return L"?";
  std::wstring result = text;
  LocalFree(text);
  return result;
}

std::wstring OwnSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  std::vector<unsigned char> user(512);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
  CloseHandle(token);
  return SidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

struct TAccess {
  bool Protected = false;
  // Allowed access per account.
  std::map<std::wstring, DWORD> Allowed;
  bool AnyDenied = false;
  // The accounts whose entries files and folders made inside inherit.
  std::vector<std::wstring> Inheritable;
};

TAccess AccessOf(PSECURITY_DESCRIPTOR ADescriptor) {
  TAccess access;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  EXPECT_TRUE(GetSecurityDescriptorDacl(ADescriptor, &present, &dacl, &defaulted));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(ADescriptor, &control, &revision);
  access.Protected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      access.Allowed[SidText(&ace->SidStart)] |= ace->Mask;
      if (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
        access.Inheritable.push_back(SidText(&ace->SidStart));
    } else {
      access.AnyDenied = true;
    }
  }
  return access;
}

// What the system keeps for the file or folder at APath; empty when unreadable.
std::optional<TAccess> ReadAccess(const std::string& APath) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(Utf8ToWide(APath).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return std::nullopt;
  const TAccess access = AccessOf(descriptor);
  LocalFree(descriptor);
  return access;
}

constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | DELETE |
                               WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD | GENERIC_WRITE | GENERIC_ALL;

// Write for Administrators and SYSTEM alone, read and run for this account.
void ExpectOnlyAdministratorsWrite(const TAccess& AAccess) {
  const std::wstring user = OwnSid();
  EXPECT_FALSE(AAccess.AnyDenied);
  // Exactly three accounts: none of the temporary folder's own entries came along.
  EXPECT_EQ(AAccess.Allowed.size(), 3u);
  EXPECT_EQ(AAccess.Allowed.count(L"S-1-5-32-544") ? AAccess.Allowed.at(L"S-1-5-32-544") : 0,
            static_cast<DWORD>(FILE_ALL_ACCESS));
  EXPECT_EQ(AAccess.Allowed.count(L"S-1-5-18") ? AAccess.Allowed.at(L"S-1-5-18") : 0,
            static_cast<DWORD>(FILE_ALL_ACCESS));
  ASSERT_TRUE(AAccess.Allowed.count(user)) << WideToUtf8(user);
  EXPECT_EQ(AAccess.Allowed.at(user) & kWriteRights, 0u) << std::hex << AAccess.Allowed.at(user);
  EXPECT_EQ(AAccess.Allowed.at(user) & (FILE_READ_DATA | FILE_EXECUTE),
            static_cast<DWORD>(FILE_READ_DATA | FILE_EXECUTE));
}

TEST(ElevatedRun, ThePackageFolderIsMadeWithWriteOnlyForAdministratorsAndSystem) {
  // The descriptor the folder is created with, as the system's own parser reads it.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(PrivateFolderSddl().c_str(), SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  const TAccess given = AccessOf(descriptor);
  LocalFree(descriptor);
  ExpectOnlyAdministratorsWrite(given);
  EXPECT_TRUE(given.Protected) << "the temporary folder's entries must not be inherited";
  EXPECT_EQ(given.Inheritable.size(), 3u) << "the package file inside takes the same entries";
}

TEST(ElevatedRun, ThePackageFolderAndItsFileKeepThatDescriptor) {
  const std::string folder = CreatePrivateTempFolder("tw_");
  const std::string package = CreateUniqueTempFile("tw_", ".exe", folder);
  const std::optional<TAccess> kept = ReadAccess(folder);
  const std::optional<TAccess> inside = ReadAccess(package);
  EXPECT_TRUE(DeleteFileIfExists(package));
  EXPECT_EQ(RemoveFolderNowOrAtRestart(folder), TRemoval::rmGone);
  ASSERT_TRUE(kept && inside);

  // Whether this system keeps a folder's descriptor at all, told by a folder
  // that grants Administrators alone: upstream Wine keeps no descriptor and
  // derives one from the Unix mode, which has no place for a group such as
  // Administrators; there only the descriptor above is seen.
  const std::string probe = TempDirectory() + "\\tw_descriptor_probe" + std::to_string(GetCurrentProcessId());
  PSECURITY_DESCRIPTOR administratorsOnly = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;BA)", SDDL_REVISION_1,
                                                                   &administratorsOnly, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, administratorsOnly, FALSE};
  ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(probe).c_str(), &attributes));
  LocalFree(administratorsOnly);
  const std::optional<TAccess> probed = ReadAccess(probe);
  RemoveDirectoryW(Utf8ToWide(probe).c_str());
  if (!probed || !probed->Allowed.count(L"S-1-5-32-544"))
    GTEST_SKIP() << "this system keeps no descriptor for a folder (Wine); the descriptor the folder is made with "
                    "is checked by ThePackageFolderIsMadeWithWriteOnlyForAdministratorsAndSystem";
  ExpectOnlyAdministratorsWrite(*kept);
  EXPECT_TRUE(kept->Protected);
  ExpectOnlyAdministratorsWrite(*inside);
}

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

std::wstring PendingRenames() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  DWORD size = 0;
  std::wstring value;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    value.resize(size / sizeof(wchar_t));
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()),
                     &size);
  }
  RegCloseKey(key);
  return value;
}

void RestorePendingRenames(const std::wstring& AValue) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  if (AValue.empty()) {
    RegDeleteValueW(key, L"PendingFileRenameOperations");
  } else {
    RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(AValue.data()),
                   static_cast<DWORD>(AValue.size() * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

TEST(ElevatedRun, APackageStillInUseIsLeftToTheNextRestartWithItsFolderAndLogged) {
  const std::wstring before = PendingRenames();
  std::vector<std::string> log;
  SetDebugLogSink([&log](const std::string& ALine) { log.push_back(ALine); });
  TSystemInstallServices services(std::vector<TPublisherKey>{});
  const std::string package = services.CreateTempPackageFile();
  const std::string folder = ExtractFileDir(package);
  {
    // Held as a running installer holds its image: no sharing for deletion.
    auto running = TFileStream::OpenRead(package);
    services.DeleteFileIfExists(package);
    EXPECT_TRUE(FileExists(package)) << "a file in use cannot go before the restart";
  }
  SetDebugLogSink(nullptr);
  const std::wstring after = PendingRenames();
  // Each request is its source, then an empty target: a deletion.
  const std::wstring file = L"\\??\\" + Utf8ToWide(package) + std::wstring(1, L'\0') + std::wstring(1, L'\0');
  const std::wstring place = L"\\??\\" + Utf8ToWide(folder) + std::wstring(1, L'\0') + std::wstring(1, L'\0');
  const std::size_t fileAt = after.find(file);
  const std::size_t placeAt = after.find(place);
  EXPECT_NE(fileAt, std::wstring::npos) << WideToUtf8(after);
  EXPECT_NE(placeAt, std::wstring::npos) << WideToUtf8(after);
  EXPECT_LT(fileAt, placeAt) << "the folder can only go once its file has";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("next restart"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(package), std::string::npos) << log[0];

  // Nothing is left for this prefix's next start.
  RestorePendingRenames(before);
  services.DeleteFileIfExists(package);
  EXPECT_FALSE(FileExists(package));
  EXPECT_EQ(GetFileAttributesW(Utf8ToWide(folder).c_str()), INVALID_FILE_ATTRIBUTES);
}

class TStandInShell final : public IDesktopShell {
 public:
  explicit TStandInShell(bool AAnswers) : FAnswers(AAnswers) {}
  bool ShellExecute(const std::wstring& AFile, const std::wstring& AArguments, int AShow) override {
    Asked.push_back(WideToUtf8(AFile) + "|" + WideToUtf8(AArguments) + "|" + std::to_string(AShow));
    return FAnswers;
  }
  std::vector<std::string> Asked;

 private:
  bool FAnswers;
};

TEST(ElevatedRun, StartsGoThroughTheDesktopShellAndFallBackOnlyWhereNoneAnswers) {
  const std::string marker = CreateUniqueTempFile("tws", ".txt");
  ASSERT_TRUE(DeleteFileIfExists(marker));
  const std::string program = "cmd.exe /c echo started> \"" + marker + "\"";
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "a desktop shell answers" : "no desktop shell");
    TStandInShell shell(answers);
    SetDesktopShell(&shell);
    std::vector<std::string> log;
    SetDebugLogSink([&log](const std::string& ALine) { log.push_back(ALine); });
    EXPECT_TRUE(RunProgram(program));
    SetDebugLogSink(nullptr);
    SetDesktopShell(nullptr);
    ASSERT_EQ(shell.Asked.size(), 1u);
    EXPECT_EQ(shell.Asked[0], "cmd.exe|/c echo started> \"" + marker + "\"|" + std::to_string(SW_SHOWNORMAL));
    if (answers) {
      EXPECT_TRUE(log.empty());
      EXPECT_FALSE(FileExists(marker)) << "the wizard started it itself, with its own rights";
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_NE(log[0].find("no desktop shell"), std::string::npos) << log[0];
      // The fallback's own start: the program runs and leaves its file.
      for (int i = 0; i < 600 && !FileExists(marker); ++i) Sleep(100);
      EXPECT_TRUE(FileExists(marker));
    }
  }
  // The started program may still hold its file a moment.
  for (int i = 0; i < 100 && !DeleteFileIfExists(marker); ++i) Sleep(100);
  ASSERT_FALSE(FileExists(marker));

  // The system's own desktop shell takes the start (Wine's answers as
  // Explorer does), and the program runs. Wine starts that shell on first
  // use, and on a loaded machine its activation can time out once: asked
  // again, it must answer; the wizard's own start is never used.
  TStartedBy startedBy = TStartedBy::sbNone;
  for (int attempt = 0; attempt < 3 && startedBy == TStartedBy::sbNone; ++attempt)
    startedBy = StartAsDesktopUser(L"cmd.exe", L"/c echo started> \"" + Utf8ToWide(marker) + L"\"", SW_HIDE,
                                   [] { return false; });
  EXPECT_EQ(startedBy, TStartedBy::sbDesktopShell) << "no desktop shell answered, and the own start is refused here";
  for (int i = 0; i < 600 && !FileExists(marker); ++i) Sleep(100);
  EXPECT_TRUE(FileExists(marker));
  for (int i = 0; i < 100 && !DeleteFileIfExists(marker); ++i) Sleep(100);

  // The ad's address reaches the shell as it is, maximised; a refused one never does.
  TStandInShell shell(true);
  SetDesktopShell(&shell);
  EXPECT_TRUE(OpenWebAddress("https://ads.example/click?id=7"));
  EXPECT_FALSE(OpenWebAddress("file:///C:/Windows/System32/calc.exe"));
  SetDesktopShell(nullptr);
  EXPECT_EQ(shell.Asked,
            std::vector<std::string>{"https://ads.example/click?id=7||" + std::to_string(SW_SHOWMAXIMIZED)});
}

TEST(ElevatedRun, ATemporaryFolderLongerThanMaxPathIsReadWholeOrAClearError) {
  wchar_t saved[32768];
  const DWORD savedLength = GetEnvironmentVariableW(L"TMP", saved, 32768);
  const std::string base = TempDirectory();
  std::string longFolder = base;
  while (longFolder.size() < MAX_PATH + 40) longFolder += "\\a_rather_long_folder_name";
  SetEnvironmentVariableW(L"TMP", Utf8ToWide(longFolder).c_str());
  // Windows answers the whole path; Wine refuses one this long, which must
  // read as the error, never as the current folder or a cut path.
  std::string read, error;
  try {
    read = TempDirectory();
  } catch (const EOSError& E) {
    error = E.what();
  }
  SetEnvironmentVariableW(L"TMP", savedLength ? saved : nullptr);
  if (error.empty()) {
    EXPECT_EQ(read, longFolder);
  } else {
    EXPECT_EQ(error.rfind("The temporary folder cannot be found: ", 0), 0u) << error;
  }
}

}  // namespace
