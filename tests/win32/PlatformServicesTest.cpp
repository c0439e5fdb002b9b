// What only the Windows edition's operating-system services have, on the real
// calls: a file held against writers, a program started shown, the 32-bit
// registry view and the machine's names.
// What both editions must do is in tests/platform_contract.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/Exception.h"
#include "platform/FileCopy.h"
#include "platform/FileStream.h"
#include "platform/MachineIdentity.h"
#include "platform/OpenUrl.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "platform/win32/WinText.h"

namespace {

std::string ReadAll(const std::string& APath) {
  auto stream = TFileStream::OpenRead(APath);
  std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
  stream->Read(bytes.data(), bytes.size());
  return bytes;
}

TEST(Win32Platform, TheOwnExecutableIsAnExeFile) {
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

// Started shown and left to run: the Linux edition's detached start has
// checks of its own (tests/platform/ProcessTest.cpp).
TEST(Win32Platform, AProgramStartsShownOnlyWhenItIsThere) {
  EXPECT_TRUE(RunProgram("cmd.exe /c exit 0"));
  EXPECT_FALSE(RunProgram("\"C:\\no such folder\\Quayline_Manager.exe\""));
}

// What only the Windows registry has: the views, value types and the short
// root name. Reading and writing strings is in the platform contract.
TEST(Win32Platform, RegistryStringsLiveInThe32BitViewOnly) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Test\\Uninstall\\Probe_is1";
  const std::wstring subKey = L"SOFTWARE\\Corvane Test\\Uninstall\\Probe_is1";
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_WOW64_32KEY, 0);
  std::string value;
  const std::string folder = "C:\\Program Files (x86)\\Corvane\\Tillwright f\xc3\xbcr Quayline";
  ASSERT_TRUE(WriteRegistryString(key, "Inno Setup: App Path", folder));
  EXPECT_TRUE(ReadRegistryString("HKLM\\SOFTWARE\\Corvane Test\\Uninstall\\Probe_is1", "Inno Setup: App Path", value));
  EXPECT_EQ(value, folder);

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

// The program's own version block, files without one, and the drives are in
// the platform contract.
TEST(Win32Platform, TheMachinesNames) {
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
