// The Windows edition's operating-system services behind the platform
// declarations, on the real calls: temporary files made exclusively, a file
// held against writers, processes hidden and waited for, the 32-bit registry
// view, window messages, the version resource, volumes and the machine's names.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "ResourceVersion.h"
#include "platform/Exception.h"
#include "platform/FileCopy.h"
#include "platform/FileStream.h"
#include "platform/MachineIdentity.h"
#include "platform/OpenUrl.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "platform/VersionBlock.h"
#include "platform/Volumes.h"
#include "platform/WindowMessage.h"
#include "platform/win32/WinText.h"

namespace {

std::string ReadAll(const std::string& APath) {
  auto stream = TFileStream::OpenRead(APath);
  std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
  stream->Read(bytes.data(), bytes.size());
  return bytes;
}

TEST(Win32Platform, TemporaryFilesAreNewNamedAndRemovable) {
  const std::string folder = TempDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(folder).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

  const std::string first = CreateUniqueTempFile("tw_", ".exe");
  const std::string second = CreateUniqueTempFile("tw_", ".exe");
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(path.rfind(folder + "\\tw_", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    const std::string number = path.substr(folder.size() + 4, path.size() - folder.size() - 8);
    EXPECT_EQ(number.find_first_not_of("0123456789ABCDEF"), std::string::npos) << number;
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadAll(path), "");
  }
  // Exclusive: an existing name is never opened again.
  EXPECT_THROW(TFileStream::CreateExclusive(first), EFCreateError);
  EXPECT_TRUE(DeleteFileIfExists(first));
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(DeleteFileIfExists(first)) << "a file that is gone counts as deleted";
  EXPECT_TRUE(DeleteFileIfExists(second));
  EXPECT_FALSE(FileExists(folder)) << "a folder is no file";
  EXPECT_THROW(CreateUniqueTempFile("tw_", ".exe", folder + "\\no such folder"), EOSError);

  const std::string self = OwnExecutablePath();
  EXPECT_TRUE(FileExists(self)) << self;
  EXPECT_EQ(self.substr(self.size() - 4), ".exe");
}

TEST(Win32Platform, AFileStreamWritesReadsAndHoldsOffWriters) {
  auto created = CreateUniqueTempStream("tws", ".bin");
  const std::string path = created->Path();
  created->Write(std::string("hello, package"));
  EXPECT_EQ(created->Size(), 14);
  EXPECT_EQ(created->Seek(7, TSeekOrigin::soBeginning), 7);
  char word[7] = {};
  EXPECT_EQ(created->Read(word, 7), 7u);
  EXPECT_EQ(std::string(word, 7), "package");
  EXPECT_EQ(created->Read(word, 7), 0u) << "the end reads nothing";
  created.reset();

  {
    auto checked = TFileStream::OpenRead(path);
    // While the checked file is open nobody can write to it, nor replace it.
    HANDLE writer = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_THROW(checked->Write(std::string("x")), EWriteError) << "opened for reading only";

    // A copy appends the whole file at the stream's position.
    auto copy = CreateUniqueTempStream("tws", ".bin");
    copy->Write(std::string(">"));
    EXPECT_TRUE(CopyFileInto(path, *copy));
    const std::string copyPath = copy->Path();
    copy.reset();
    EXPECT_EQ(ReadAll(copyPath), ">hello, package");
    EXPECT_TRUE(DeleteFileIfExists(copyPath));
    EXPECT_FALSE(CopyFileInto(path + ".missing", *TFileStream::CreateExclusive(copyPath)));
    EXPECT_TRUE(DeleteFileIfExists(copyPath));
    // The same with every piece shown to the caller on its way.
    std::string seen;
    const TCopiedPiece collect = [&seen](const char* AData, std::size_t ACount) { seen.append(AData, ACount); };
    EXPECT_TRUE(CopyFileInto(path, *TFileStream::CreateExclusive(copyPath), collect));
    EXPECT_EQ(seen, "hello, package");
    EXPECT_EQ(ReadAll(copyPath), "hello, package");
    EXPECT_TRUE(DeleteFileIfExists(copyPath));

    std::string tail = "untouched";
    EXPECT_TRUE(ReadFileTail(path, 7, tail));
    EXPECT_EQ(tail, "package");
    EXPECT_TRUE(ReadFileTail(path, 100, tail));
    EXPECT_EQ(tail, "hello, package") << "a file shorter than asked";
    tail = "untouched";
    EXPECT_FALSE(ReadFileTail(path + ".missing", 7, tail));
    EXPECT_FALSE(ReadFileTail(TempDirectory(), 7, tail)) << "a folder";
    EXPECT_EQ(tail, "untouched");
  }
  EXPECT_TRUE(DeleteFileIfExists(path));
  EXPECT_THROW(TFileStream::OpenRead(path), EFOpenError);
}

TEST(Win32Platform, ProgramsRunHiddenWithTheirExitCode) {
  const TProcessResult ran = RunHiddenAndWait("cmd.exe /c exit 7");
  EXPECT_TRUE(ran.Started);
  EXPECT_TRUE(ran.ExitCodeRead);
  EXPECT_EQ(ran.ExitCode, 7);

  const TProcessResult missing = RunHiddenAndWait("\"C:\\no such folder\\setup.exe\" /VERYSILENT");
  EXPECT_FALSE(missing.Started);
  EXPECT_TRUE(missing.StartError == ERROR_FILE_NOT_FOUND || missing.StartError == ERROR_PATH_NOT_FOUND)
      << missing.StartError;

  EXPECT_TRUE(RunProgram("cmd.exe /c exit 0"));
  EXPECT_FALSE(RunProgram("\"C:\\no such folder\\Quayline_Manager.exe\""));
}

TEST(Win32Platform, RegistryStringsLiveInThe32BitView) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Test\\Uninstall\\Probe_is1";
  const std::wstring subKey = L"SOFTWARE\\Corvane Test\\Uninstall\\Probe_is1";
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_WOW64_32KEY, 0);
  std::string value = "untouched";
  EXPECT_FALSE(RegistryKeyExists(key));
  EXPECT_FALSE(ReadRegistryString(key, "Inno Setup: App Path", value));
  EXPECT_EQ(value, "untouched");

  const std::string folder = "C:\\Program Files (x86)\\Corvane\\Tillwright f\xc3\xbcr Quayline";
  ASSERT_TRUE(WriteRegistryString(key, "Inno Setup: App Path", folder));
  EXPECT_TRUE(RegistryKeyExists(key));
  EXPECT_TRUE(ReadRegistryString(key, "inno setup: app path", value)) << "names compare without case";
  EXPECT_EQ(value, folder);
  EXPECT_TRUE(ReadRegistryString("HKLM\\SOFTWARE\\Corvane Test\\Uninstall\\Probe_is1", "Inno Setup: App Path", value));

  // Where a 32-bit program's writes land, and only there.
  HKEY native = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &native), ERROR_SUCCESS);
  // A value that is no string is not read as one.
  HKEY wow = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &wow), ERROR_SUCCESS);
  const DWORD number = 5;
  RegSetValueExW(wow, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(wow);
  EXPECT_FALSE(ReadRegistryString(key, "Count", value));
  EXPECT_FALSE(ReadRegistryString("HKEY_NOWHERE\\SOFTWARE", "x", value));
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_WOW64_32KEY, 0);
}

std::atomic<UINT> gArrived{0};
std::atomic<WPARAM> gWParam{0};

LRESULT CALLBACK Record(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage >= WM_USER) {
    gArrived = AMessage;
    gWParam = AWParam;
    return 0;
  }
  return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

TEST(Win32Platform, AWindowMessageIsPostedToTheHandle) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Record;
  windowClass.lpszClassName = L"TwMessageProbe";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"TwMessageProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostWindowMessage(reinterpret_cast<std::uintptr_t>(window), WM_USER + 197, 0, 0));
  MSG message;
  // The hang guard: the post is in the queue already.
  for (int i = 0; i < 1000 && gArrived == 0; ++i) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (gArrived == 0) Sleep(5);
  }
  EXPECT_EQ(gArrived.load(), 1221u);
  EXPECT_EQ(gWParam.load(), 0u);
  DestroyWindow(window);
  EXPECT_FALSE(PostWindowMessage(reinterpret_cast<std::uintptr_t>(window), WM_USER + 197, 0, 0))
      << "a window that is gone takes no message";
}

TEST(Win32Platform, VersionResourceVolumesAndMachineNames) {
  // This suite links the program's resource script, version block included.
  const auto version = ReadFileVersion(OwnExecutablePath());
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(std::to_string(version->Major) + "." + std::to_string(version->Minor) + "." +
                std::to_string(version->Release) + "." + std::to_string(version->Build),
            TW_VERSION_TEXT);
  auto plain = CreateUniqueTempStream("tws", ".bin");
  plain->Write(std::string("MZ no resources here"));
  const std::string plainPath = plain->Path();
  plain.reset();
  EXPECT_FALSE(ReadFileVersion(plainPath).has_value());
  EXPECT_FALSE(ReadFileVersion(plainPath + ".missing").has_value());
  DeleteFileIfExists(plainPath);

  const std::uint32_t drives = LogicalDriveMask();
  EXPECT_TRUE(drives & (1u << ('C' - 'A')));
  EXPECT_EQ(DriveTypeOf('C'), TDriveType::dtFixed);
  std::uint32_t serial = 0;
  EXPECT_TRUE(VolumeSerialOf('C', serial));
  char absent = 0;
  for (char letter = 'Z'; letter > 'C' && !absent; --letter)
    if (!(drives & (1u << (letter - 'A')))) absent = letter;
  ASSERT_NE(absent, 0);
  EXPECT_EQ(DriveTypeOf(absent), TDriveType::dtNoRootDir);
  EXPECT_FALSE(VolumeSerialOf(absent, serial));

  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(HostName(), WideToUtf8(std::wstring_view(name, size)));
  const std::string id = ReadMachineId();
  EXPECT_EQ(id.size(), 36u) << id;
}

TEST(Win32Platform, OnlyWebAddressesAreOpened) {
  for (const char* address :
       {"C:\\Windows\\system32\\cmd.exe", "file:///C:/Windows/system32/cmd.exe", "javascript:alert(1)", ""}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(OpenWebAddress(address));
  }
}

}  // namespace
