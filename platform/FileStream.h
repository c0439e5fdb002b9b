// A file as a stream, over the system's file handle (a descriptor on Linux, a
// HANDLE on Windows). Implemented once per edition.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Stream.h"

class TFileStream final : public TStream {
 public:
  // A new, empty, owner-only file; never through a link, never over an
  // existing file. Raises EFCreateError with the system's text.
  static std::unique_ptr<TFileStream> CreateExclusive(const std::string& APath);
  // An existing file for reading, not through a link. While it is open nobody
  // can write to the file (Windows: no write sharing; Linux: the check reads
  // and the installer is executed through this very descriptor). Raises EFOpenError.
  static std::unique_ptr<TFileStream> OpenRead(const std::string& APath);

  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* ABuffer, std::size_t ACount) override;
  void Write(const void* ABuffer, std::size_t ACount) override;
  using TStream::Write;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
  std::int64_t Size() override;

  const std::string& Path() const { return FPath; }
  // The system handle: an int descriptor or a HANDLE, as an integer.
  std::intptr_t NativeHandle() const { return FHandle; }
  // Makes the file executable by its owner (Linux; nothing to do on Windows).
  // Raises EOSError.
  void MakeOwnerExecutable();
  // Closes the handle now; later reads and writes raise.
  void Close();

 private:
  friend std::unique_ptr<TFileStream> CreateUniqueTempStream(const std::string&, const std::string&,
                                                             const std::string&);
  TFileStream(std::string APath, std::intptr_t AHandle) : FPath(std::move(APath)), FHandle(AHandle) {}
  std::string FPath;
  std::intptr_t FHandle;
};
