// What both editions' operating-system services must do, written once against
// the platform declarations: natively over the Linux edition's services and,
// cross-built, under Wine over the Windows edition's. Where an edition's
// answer differs by design (what the system says to a deleted open or running
// file, the error number of a program that is not there), the case names both.
// The few things a case needs from the system itself (a window that listens,
// a program that ends with a given code, one that runs until it is ended, the
// system's list of deletions at the next start) are made below once per
// edition.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "ContractChildVersion.h"
#include "ProductSettings.h"
#include "fixtures/TestFolder.h"
#include "fixtures/WaitFor.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/TempFiles.h"
#include "platform/VersionBlock.h"
#include "platform/Volumes.h"
#include "platform/WindowMessage.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/win32/WinText.h"
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/WindowSocket.h"
#endif

// Failures name the answer rather than its bytes.
void PrintTo(TRemoval ARemoval, std::ostream* AOut) {
  static const char* const kNames[] = {"rmGone", "rmAtRestart", "rmFailed"};
  *AOut << kNames[static_cast<int>(ARemoval)];
}

namespace {

using fixtures::TTestFolder;

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

#ifdef _WIN32
constexpr bool kWindows = true;

// A message-only window of this thread that records the first user message.
class TListeningWindow {
 public:
  TListeningWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.lpszClassName = L"TwContractProbe";
    RegisterClassW(&windowClass);
    FWindow = CreateWindowW(L"TwContractProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~TListeningWindow() { Close(); }
  std::uint64_t Handle() const { return reinterpret_cast<std::uintptr_t>(FWindow); }
  bool Listening() const { return FWindow != nullptr; }
  bool Receive(std::uint32_t& AMsg, std::uint64_t& AWParam, std::int64_t& ALParam) {
    sArrived = 0;
    MSG message;
    for (int i = 0; i < 1000 && sArrived == 0; ++i) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      if (sArrived == 0) Sleep(5);
    }
    AMsg = sArrived;
    AWParam = sWParam;
    ALParam = sLParam;
    return sArrived != 0;
  }
  void Close() {
    if (FWindow) DestroyWindow(FWindow);
    FWindow = nullptr;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    if (AMessage >= WM_USER) {
      sArrived = AMessage;
      sWParam = AWParam;
      sLParam = ALParam;
      return 0;
    }
    return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }
  static inline std::atomic<UINT> sArrived{0};
  static inline std::atomic<std::uint64_t> sWParam{0};
  static inline std::atomic<std::int64_t> sLParam{0};
  HWND FWindow = nullptr;
};

// A program that ends with the code it is told: the system's command
// interpreter, copied under a name with blanks.
std::string MakeExitingProgram(const TTestFolder& AFolder) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  std::filesystem::create_directories(AFolder.File("dir with blanks"));
  const std::string program = AFolder.File("dir with blanks\\child prog.exe");
  std::filesystem::copy_file(std::filesystem::path(system) / L"cmd.exe", program);
  return program;
}
std::string ExitingCommandLine(const std::string& AProgram, const TTestFolder&, int ACode) {
  return Quoted(AProgram) + " /c exit " + std::to_string(ACode);
}
const int kNotFoundErrors[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND};

// The contract's child program, built beside this suite.
std::string ContractChild() { return ExtractFileDir(OwnExecutablePath()) + "\\platform_contract_child.exe"; }
const std::string kProgramExtension = ".exe";

// The child started as Windows starts any program, left running until ended.
class TRunningProgram {
 public:
  TRunningProgram(const std::string& AProgram, const std::string& AArgument) {
    std::wstring commandLine = Utf8ToWide(Quoted(AProgram) + " " + Quoted(AArgument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(Utf8ToWide(AProgram).c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &FInfo))
      FInfo.hProcess = nullptr;
    else
      CloseHandle(FInfo.hThread);
  }
  ~TRunningProgram() {
    End();
    if (FInfo.hProcess) CloseHandle(FInfo.hProcess);
  }
  bool Running() const { return FInfo.hProcess && WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }
  // Returns once the process has ended, so the system holds its file no more.
  void End() {
    if (!Running()) return;
    TerminateProcess(FInfo.hProcess, 9);
    WaitForSingleObject(FInfo.hProcess, 10000);
  }

 private:
  PROCESS_INFORMATION FInfo{};
};

// Whether the system has the file on its list of deletions at the next start:
// pairs of NUL-terminated names, the file's NT path and an empty target.
bool ScheduledForRestart(const std::string& APath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return false;
  DWORD size = 0;
  std::vector<wchar_t> list;
  LONG read = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
  if (read == ERROR_SUCCESS) {
    list.resize(size / sizeof(wchar_t) + 1);
    read = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(list.data()),
                            &size);
  }
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return false;
  const std::wstring text(list.data(), size / sizeof(wchar_t));
  std::vector<std::wstring> names;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(L'\0', start), text.size());
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::wstring wanted = L"\\??\\" + Utf8ToWide(APath);
  for (std::size_t i = 0; i + 1 < names.size() && !names[i].empty(); i += 2)
    if (names[i + 1].empty() && _wcsicmp(names[i].c_str(), wanted.c_str()) == 0) return true;
  return false;
}

// The registry is the machine's own, in the 32-bit view.
class TRegistryStandIn {
 public:
  ~TRegistryStandIn() {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corvane Contract\\Uninstall\\Probe_is1", KEY_WOW64_32KEY, 0);
  }
};
#else
constexpr bool kWindows = false;

// The Unix socket that stands for a window, in a runtime folder of the case's own.
class TListeningWindow {
 public:
  TListeningWindow() : FSaved(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "") {
    ::setenv("XDG_RUNTIME_DIR", FFolder.Path().c_str(), 1);
    FReceiver = std::make_unique<TWindowMessageReceiver>(kHandle);
  }
  ~TListeningWindow() {
    Close();
    if (FSaved.empty())
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", FSaved.c_str(), 1);
  }
  std::uint64_t Handle() const { return kHandle; }
  bool Listening() const { return FReceiver && FReceiver->IsListening(); }
  bool Receive(std::uint32_t& AMsg, std::uint64_t& AWParam, std::int64_t& ALParam) {
    TWindowMessage message;
    if (!FReceiver || !FReceiver->Receive(message, 5000)) return false;
    AMsg = message.Msg;
    AWParam = message.WParam;
    ALParam = message.LParam;
    return true;
  }
  void Close() { FReceiver.reset(); }

 private:
  static constexpr std::uint64_t kHandle = 0x51A7;
  TTestFolder FFolder;
  std::string FSaved;
  std::unique_ptr<TWindowMessageReceiver> FReceiver;
};

// A program that ends with the code it is told: the test child, copied under
// a name with blanks.
std::string MakeExitingProgram(const TTestFolder& AFolder) {
  std::filesystem::create_directories(AFolder.File("dir with blanks"));
  const std::string program = AFolder.File("dir with blanks/child prog");
  std::filesystem::copy_file(TW_TEST_CHILD, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}
std::string ExitingCommandLine(const std::string& AProgram, const TTestFolder& AFolder, int ACode) {
  return Quoted(AProgram) + " " + Quoted(AFolder.File("report.txt")) + " " + std::to_string(ACode);
}
const int kNotFoundErrors[] = {ENOENT, ENOENT};

std::string ContractChild() { return TW_CONTRACT_CHILD; }
const std::string kProgramExtension;

// The child started as the Linux edition starts programs, left running until ended.
class TRunningProgram {
 public:
  TRunningProgram(const std::string& AProgram, const std::string& AArgument) {
    char* const arguments[] = {const_cast<char*>(AProgram.c_str()), const_cast<char*>(AArgument.c_str()), nullptr};
    if (::posix_spawn(&FPid, AProgram.c_str(), nullptr, nullptr, arguments, environ) != 0) FPid = -1;
  }
  ~TRunningProgram() { End(); }
  bool Running() {
    if (FPid > 0 && ::waitpid(FPid, nullptr, WNOHANG) != 0) FPid = -1;
    return FPid > 0;
  }
  // Returns once the process has ended and been reaped.
  void End() {
    if (!Running()) return;
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

 private:
  pid_t FPid = -1;
};

// Linux keeps no list of files to delete at the next start.
bool ScheduledForRestart(const std::string&) { return false; }

// The hive file that stands for the registry, one of the case's own.
class TRegistryStandIn {
 public:
  TRegistryStandIn() { ::setenv("MI_REGISTRY_FILE", FFolder.File("registry.reg").c_str(), 1); }
  ~TRegistryStandIn() { ::unsetenv("MI_REGISTRY_FILE"); }

 private:
  TTestFolder FFolder;
};
#endif

TEST(PlatformContract, TemporaryFilesAreNewExclusiveAndNamedByTheRule) {
  const std::string folder = TempDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), kPathDelimiter);
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  const std::string first = CreateUniqueTempFile("tw_", ".exe");
  const std::string second = CreateUniqueTempFile("tw_", ".exe");
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(path.rfind(folder + kPathDelimiter + "tw_", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), ".exe");
    const std::string number = path.substr(folder.size() + 4, path.size() - folder.size() - 8);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789ABCDEF"), std::string::npos) << number;
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  // Exclusive: a name that is taken is never opened again.
  EXPECT_THROW(TFileStream::CreateExclusive(first), EFCreateError);
  EXPECT_TRUE(DeleteFileIfExists(first));
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(DeleteFileIfExists(first)) << "a file that is gone counts as deleted";
  EXPECT_TRUE(DeleteFileIfExists(second));
  EXPECT_FALSE(FileExists(folder)) << "a folder is no file";
  try {
    CreateUniqueTempFile("tw_", ".exe", folder + kPathDelimiter + "no such folder");
    ADD_FAILURE() << "made a file in a folder that is not there";
  } catch (const EOSError& e) {
    EXPECT_STRNE(e.what(), "") << "the system's text";
  }
}

TEST(PlatformContract, DeletingAFileThatIsOpenTellsTheCallerWhatBecameOfIt) {
  TTestFolder folder;
  const std::string path = folder.File("package.exe");
  TFileStream::CreateExclusive(path)->Write(std::string("MZ"));
  {
    auto open = TFileStream::OpenRead(path);
    // Linux unlinks an open file at once; Windows refuses while it is open
    // and is asked to delete it at the next restart.
    const TRemoval expected = kWindows ? TRemoval::rmAtRestart : TRemoval::rmGone;
    EXPECT_EQ(DeleteFileNowOrAtRestart(path), expected);
    EXPECT_EQ(FileExists(path), kWindows);
  }
  EXPECT_TRUE(DeleteFileIfExists(path));
  EXPECT_EQ(DeleteFileNowOrAtRestart(path), TRemoval::rmGone) << "a missing file counts as gone";
}

TEST(PlatformContract, DeletingARunningProgramTellsTheCallerWhatBecameOfIt) {
  TTestFolder folder;
  const std::string program = folder.File("running prog" + kProgramExtension);
  std::filesystem::copy_file(ContractChild(), program);
  const std::string ready = folder.File("ready.txt");
  TRunningProgram running(program, ready);
  ASSERT_TRUE(fixtures::WaitFor([&] { return FileExists(ready); })) << "the program never ran";

  // Linux unlinks a running program's file and the program runs on from its
  // image; Windows refuses while the image is mapped (access denied, under
  // Wine as well), and an elevated caller, as the wizard is, has the file
  // deleted at the next restart instead. Only administrators may add to that
  // list; this suite carries the wizard's manifest, which asks for their
  // rights, as the wizard does.
  const TRemoval answer = DeleteFileNowOrAtRestart(program);
  EXPECT_EQ(answer, kWindows ? TRemoval::rmAtRestart : TRemoval::rmGone);
  EXPECT_TRUE(running.Running()) << "the program runs on, whatever became of its file";
  // What the answer promises: gone at once, or kept and on the system's list
  // for the restart.
  const bool kept = answer == TRemoval::rmAtRestart;
  EXPECT_EQ(FileExists(program), kept);
  EXPECT_EQ(ScheduledForRestart(program), kept);

  running.End();
  EXPECT_EQ(FileExists(program), kept) << "only the restart removes a file left for it";
  // The wizard asks again once the package has ended: then the file goes at once.
  EXPECT_EQ(DeleteFileNowOrAtRestart(program), TRemoval::rmGone);
  EXPECT_FALSE(FileExists(program));
}

TEST(PlatformContract, AHiddenProgramWithBlanksInItsQuotedPathGivesItsExitCode) {
  TTestFolder folder;
  const std::string program = MakeExitingProgram(folder);
  for (const int code : {0, 7}) {
    SCOPED_TRACE(code);
    const TProcessResult ran = RunHiddenAndWait(ExitingCommandLine(program, folder, code));
    EXPECT_TRUE(ran.Started) << ran.StartError;
    EXPECT_TRUE(ran.ExitCodeRead) << ran.WaitError;
    EXPECT_EQ(ran.ExitCode, code);
  }
  const TProcessResult missing =
      RunHiddenAndWait(Quoted(folder.File("no such folder") + kPathDelimiter + "setup.exe") + " /VERYSILENT");
  EXPECT_FALSE(missing.Started);
  EXPECT_TRUE(missing.StartError == kNotFoundErrors[0] || missing.StartError == kNotFoundErrors[1])
      << missing.StartError;
  EXPECT_FALSE(missing.ExitCodeRead);
}

TEST(PlatformContract, RegistryStringsAreWrittenAndReadWithoutRegardToCase) {
  TRegistryStandIn registry;
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Contract\\Uninstall\\Probe_is1";
  std::string value = "untouched";
  EXPECT_FALSE(RegistryKeyExists(key));
  EXPECT_FALSE(ReadRegistryString(key, "Inno Setup: App Path", value));
  EXPECT_EQ(value, "untouched");

  const std::string folder = "C:\\Program Files (x86)\\Corvane\\Tillwright f\xc3\xbcr Quayline";
  ASSERT_TRUE(WriteRegistryString(key, "Inno Setup: App Path", folder));
  EXPECT_TRUE(RegistryKeyExists(key));
  EXPECT_TRUE(ReadRegistryString(key, "inno setup: app path", value)) << "names compare without case";
  EXPECT_EQ(value, folder);
  EXPECT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\software\\corvane contract\\uninstall\\probe_is1",
                                 "Inno Setup: App Path", value))
      << "keys compare without case";
  ASSERT_TRUE(WriteRegistryString(key, "INNO SETUP: APP PATH", folder + "2"));
  EXPECT_TRUE(ReadRegistryString(key, "Inno Setup: App Path", value));
  EXPECT_EQ(value, folder + "2") << "replaced, not added";
  EXPECT_FALSE(ReadRegistryString(key, "Missing", value));
  EXPECT_FALSE(RegistryKeyExists(key + "\\Deeper"));
}

TEST(PlatformContract, AWindowMessageReachesALiveWindowAndNotADeadOne) {
  TListeningWindow window;
  ASSERT_TRUE(window.Listening());
  const struct {
    std::uint32_t Msg;
    std::uint64_t WParam;
    std::int64_t LParam;
  } cases[] = {{0x0400 + 197, 0, 0}, {0x0400 + 1, 5, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Msg);
    ASSERT_TRUE(PostWindowMessage(window.Handle(), c.Msg, c.WParam, c.LParam));
    std::uint32_t msg = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    ASSERT_TRUE(window.Receive(msg, wParam, lParam));
    EXPECT_EQ(msg, c.Msg);
    EXPECT_EQ(wParam, c.WParam);
    EXPECT_EQ(lParam, c.LParam);
  }
  const std::uint64_t handle = window.Handle();
  window.Close();
  EXPECT_FALSE(PostWindowMessage(handle, 0x0400 + 197, 0, 0)) << "a window that is gone takes no message";
}

TEST(PlatformContract, AFileWithoutAVersionBlockHasNoVersion) {
  TTestFolder folder;
  folder.Write("plain.exe", "MZ no resources here");
  folder.Write("empty.exe", "");
  for (const char* name : {"plain.exe", "empty.exe", "missing.exe"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadFileVersion(folder.File(name)).has_value());
  }
  EXPECT_FALSE(ReadFileVersion(folder.Path()).has_value()) << "a folder";
}

TEST(PlatformContract, AFilesVersionBlockGivesItsVersionFields) {
  const struct {
    const char* Name;
    std::string File;
    TFileVersion Expected;
  } files[] = {
      {"a program of its own version",
       ContractChild(),
       {TW_CHILD_VERSION_MAJOR, TW_CHILD_VERSION_MINOR, TW_CHILD_VERSION_RELEASE, TW_CHILD_VERSION_BUILD}},
      {"this suite, built with the product's block",
       OwnExecutablePath(),
       {ProductSettings::VersionMajor, ProductSettings::VersionMinor, ProductSettings::VersionPatch,
        ProductSettings::VersionBuild}},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.Name);
    const std::optional<TFileVersion> version = ReadFileVersion(file.File);
    ASSERT_TRUE(version.has_value()) << file.File;
    EXPECT_EQ(version->Major, file.Expected.Major);
    EXPECT_EQ(version->Minor, file.Expected.Minor);
    EXPECT_EQ(version->Release, file.Expected.Release);
    EXPECT_EQ(version->Build, file.Expected.Build);
  }
}

TEST(PlatformContract, TheSystemDriveIsAFixedCWithASerialAndAnAbsentLetterHasNone) {
  const std::uint32_t drives = LogicalDriveMask();
  EXPECT_TRUE(drives & (1u << ('C' - 'A')));
  EXPECT_EQ(DriveTypeOf('C'), TDriveType::dtFixed);
  std::uint32_t serial = 0;
  EXPECT_TRUE(VolumeSerialOf('C', serial));
  std::uint32_t again = 0;
  EXPECT_TRUE(VolumeSerialOf('C', again));
  EXPECT_EQ(again, serial) << "the same volume, the same serial";
  char absent = 0;
  for (char letter = 'Z'; letter > 'C' && !absent; --letter)
    if (!(drives & (1u << (letter - 'A')))) absent = letter;
  ASSERT_NE(absent, 0);
  EXPECT_EQ(DriveTypeOf(absent), TDriveType::dtNoRootDir);
  serial = 0x5EED;
  EXPECT_FALSE(VolumeSerialOf(absent, serial));
}

TEST(PlatformContract, ResourcesAreFoundByNameAndAMissingOneRaises) {
  for (const char* name : {"MI_SKIN", "WELCOME"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadResourceBytes(name).empty());
  }
  EXPECT_THROW(LoadResourceBytes("NO_SUCH_RESOURCE"), EResNotFound);
}

}  // namespace
