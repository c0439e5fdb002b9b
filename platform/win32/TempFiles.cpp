/*
 * Creates, removes and checks temporary files and folders, and finds the temporary folder and the
 * program's own path. Both creation loops work alike: build a name from a random number, ask the
 * system to create it only if it is new, and draw again only when the name was taken. Removal
 * happens at once or, when the item is still held, is left to the next restart.
 */
#include "platform/TempFiles.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <random>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/win32/PrivateFolder.h"
#include "platform/win32/WinText.h"

namespace {

// Each thread seeds its own generator once and keeps it, so no lock is needed.
std::uint32_t RandomNumber() {
  // The creation is exclusive, so a guessed name is refused, never taken over;
  // the number only has to make collisions rare.
  static thread_local std::mt19937 generator{std::random_device{}() ^ GetCurrentThreadId() ^ GetTickCount()};
  return generator();
}

}  // namespace

std::string TempDirectory() {
  // Asked for its size first: a folder path longer than MAX_PATH is legal,
  // and the folder may be changed between the two calls, hence the loop.
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD length = 0;
  for (;;) {
    length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      // Saved before the message is built, because SysErrorMessage calls the system again.
      const DWORD error = GetLastError();
      throw EOSError("The temporary folder cannot be found: " + SysErrorMessage(static_cast<int>(error)),
                     static_cast<int>(error));
    }
    // On success the length excludes the closing NUL; when the buffer is too small it is the size
    // needed, NUL included. Only a result below the buffer size means the path fitted.
    if (length < buffer.size()) break;
    buffer.resize(length + 1);
  }
  while (length > 3 && (buffer[length - 1] == L'\\' || buffer[length - 1] == L'/')) --length;
  return WideToUtf8(std::wstring_view(buffer.data(), length));
}

namespace {

// The account this process runs as, in the security descriptor language.
std::wstring OwnUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) RaiseLastOSError();
  DWORD size = 0;
  // Expected to fail: without a buffer it only reports the size needed.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size ? size : 1);
  const bool read = GetTokenInformation(token, TokenUser, user.data(), size, &size);
  const DWORD error = GetLastError();
  CloseHandle(token);
  if (!read) RaiseLastOSError(static_cast<int>(error));
  wchar_t* text = nullptr;
  // Sid points into user, so that buffer must live until the conversion is done.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) RaiseLastOSError();
  std::wstring sid = text;
  LocalFree(text);
  return sid;
}

// A folder that is not empty counts as in use because files inside it may themselves be waiting
// for the restart.
bool InUse(DWORD AError) {
  return AError == ERROR_SHARING_VIOLATION || AError == ERROR_LOCK_VIOLATION || AError == ERROR_ACCESS_DENIED ||
         AError == ERROR_USER_MAPPED_FILE || AError == ERROR_DIR_NOT_EMPTY;
}

// An item that is already absent counts as rmGone. Delayed removals run in the order they were
// requested, and a folder goes only if it is empty by then, so its files must be scheduled before
// it.
TRemoval NowOrAtRestart(const std::string& APath, BOOL (*ARemove)(LPCWSTR)) {
  const std::wstring path = Utf8ToWide(APath);
  if (ARemove(path.c_str())) return TRemoval::rmGone;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return TRemoval::rmGone;
  if (!InUse(error)) return TRemoval::rmFailed;
  // Recorded by the system for its next start; only an administrator may ask.
  return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? TRemoval::rmAtRestart : TRemoval::rmFailed;
}

// The system functions use the WINAPI convention, which on 32-bit x86 does not match the plain
// function pointer NowOrAtRestart takes; these two wrappers bridge that.
BOOL DeleteFileCall(LPCWSTR APath) { return DeleteFileW(APath); }
BOOL RemoveFolderCall(LPCWSTR APath) { return RemoveDirectoryW(APath); }

}  // namespace

// Protected from the temporary folder's own entries, which let the user
// write; inherited by the files made inside. 0x1200a9 is read and execute.
std::wstring PrivateFolderSddl() {
  // P blocks the parent's entries and OICI passes each entry on to files and subfolders; BA is
  // Administrators, SY is SYSTEM.
  return L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;" + OwnUserSid() + L")";
}

std::string CreatePrivateTempFolder(const std::string& APrefix, const std::string& ADirectory) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PrivateFolderSddl().c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    RaiseLastOSError();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  constexpr int kAttempts = 1000;
  DWORD lastError = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = UniqueTempFileName(ADirectory, APrefix, RandomNumber(), std::string());
    // A name that exists, even as a link someone planted, is refused.
    if (CreateDirectoryW(Utf8ToWide(path).c_str(), &attributes)) {
      LocalFree(descriptor);
      return path;
    }
    lastError = GetLastError();
    // Only a taken name is worth another number; other errors, such as a missing parent folder,
    // end the loop at once.
    if (lastError != ERROR_ALREADY_EXISTS && lastError != ERROR_FILE_EXISTS) break;
  }
  // Freed first, because RaiseLastOSError always throws; that is also why no return follows.
  LocalFree(descriptor);
  RaiseLastOSError(static_cast<int>(lastError));
}

std::unique_ptr<TFileStream> CreateUniqueTempStream(const std::string& APrefix, const std::string& AExtension,
                                                    const std::string& ADirectory) {
  constexpr int kAttempts = 1000;
  DWORD lastError = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = UniqueTempFileName(ADirectory, APrefix, RandomNumber(), AExtension);
    // The stream takes over the very handle that created the file, so the file is never closed and
    // reopened by name in between.
    HANDLE handle = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return std::unique_ptr<TFileStream>(new TFileStream(path, reinterpret_cast<std::intptr_t>(handle)));
    lastError = GetLastError();
    if (lastError != ERROR_FILE_EXISTS && lastError != ERROR_ALREADY_EXISTS) break;
  }
  RaiseLastOSError(static_cast<int>(lastError));
}

std::string CreateUniqueTempFile(const std::string& APrefix, const std::string& AExtension,
                                 const std::string& ADirectory) {
  // The temporary stream dies at the end of this statement and closes the file. The empty file
  // stays behind and keeps the name taken.
  return CreateUniqueTempStream(APrefix, AExtension, ADirectory)->Path();
}

// An absent file counts as success. Unlike DeleteFileNowOrAtRestart, a file in use is not
// scheduled but gives false.
bool DeleteFileIfExists(const std::string& APath) {
  if (DeleteFileW(Utf8ToWide(APath).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

TRemoval DeleteFileNowOrAtRestart(const std::string& APath) { return NowOrAtRestart(APath, &DeleteFileCall); }

TRemoval RemoveFolderNowOrAtRestart(const std::string& APath) { return NowOrAtRestart(APath, &RemoveFolderCall); }

// Folders give false, and so does a path whose attributes cannot be read.
bool FileExists(const std::string& APath) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(APath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string OwnExecutablePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that was cut short returns the full buffer size, so only a smaller length is
    // complete; otherwise the buffer doubles, from 260 to 520 and on.
    if (length < path.size()) return WideToUtf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}
