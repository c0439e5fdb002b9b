#include "platform/TempFiles.h"

#include <windows.h>

#include <random>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/win32/WinText.h"

namespace {

std::uint32_t RandomNumber() {
  // The creation is exclusive, so a guessed name is refused, never taken over;
  // the number only has to make collisions rare.
  static thread_local std::mt19937 generator{std::random_device{}() ^ GetCurrentThreadId() ^ GetTickCount()};
  return generator();
}

}  // namespace

std::string TempDirectory() {
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH + 1) return ".";
  while (length > 3 && (buffer[length - 1] == L'\\' || buffer[length - 1] == L'/')) --length;
  return WideToUtf8(std::wstring_view(buffer, length));
}

std::unique_ptr<TFileStream> CreateUniqueTempStream(const std::string& APrefix, const std::string& AExtension,
                                                    const std::string& ADirectory) {
  constexpr int kAttempts = 1000;
  DWORD lastError = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string path = UniqueTempFileName(ADirectory, APrefix, RandomNumber(), AExtension);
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
  return CreateUniqueTempStream(APrefix, AExtension, ADirectory)->Path();
}

bool DeleteFileIfExists(const std::string& APath) {
  if (DeleteFileW(Utf8ToWide(APath).c_str())) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool FileExists(const std::string& APath) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(APath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string OwnExecutablePath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return WideToUtf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}
