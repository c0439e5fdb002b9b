// Byte streams: the sink a request writes a body into, the memory stream of a
// picture or a co-branding body, the file stream of a package. Streams raise
// (EReadError, EWriteError) instead of returning short counts on writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Up to ACount bytes; fewer only at the end of the stream. Raises EReadError.
  virtual std::size_t Read(void* ABuffer, std::size_t ACount) = 0;
  // All ACount bytes, or raises EWriteError.
  virtual void Write(const void* ABuffer, std::size_t ACount) = 0;
  // The new position; raises EStreamError when it cannot be reached.
  virtual std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual std::int64_t Size() = 0;
  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void Write(const std::string& ABytes) { Write(ABytes.data(), ABytes.size()); }
};

// Bytes held in memory; grows as it is written.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string ABytes) : FData(std::move(ABytes)) {}
  std::size_t Read(void* ABuffer, std::size_t ACount) override;
  void Write(const void* ABuffer, std::size_t ACount) override;
  using TStream::Write;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
  const std::string& Bytes() const { return FData; }
  void Clear() {
    FData.clear();
    FPosition = 0;
  }

 private:
  std::string FData;
  std::size_t FPosition = 0;
};
