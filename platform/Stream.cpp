/*
 * Implements a memory stream on one byte string and one position, which reading, writing and
 * seeking share. The position may lie past the end of the data: Read then returns 0, and Write
 * fills the gap. Seek therefore checks only that the number can be represented, not that data
 * exists there.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Exception.h"

std::size_t TMemoryStream::Read(void* ABuffer, std::size_t ACount) {
  if (FPosition >= FData.size()) return 0;
  const std::size_t count = std::min(ACount, FData.size() - FPosition);
  std::memcpy(ABuffer, FData.data() + FPosition, count);
  FPosition += count;
  return count;
}

void TMemoryStream::Write(const void* ABuffer, std::size_t ACount) {
  if (ACount == 0) return;
  // A position past the end (after a seek) leaves zeros in the gap.
  if (FData.size() < FPosition + ACount) FData.resize(FPosition + ACount);
  std::memcpy(FData.data() + FPosition, ABuffer, ACount);
  FPosition += ACount;
}

std::int64_t TMemoryStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  std::int64_t base = 0;
  switch (AOrigin) {
    case TSeekOrigin::soBeginning:
      break;
    case TSeekOrigin::soCurrent:
      base = static_cast<std::int64_t>(FPosition);
      break;
    case TSeekOrigin::soEnd:
      base = static_cast<std::int64_t>(FData.size());
      break;
  }
  // The largest position that both the signed result and FPosition can hold.
  constexpr auto kLast = static_cast<std::uint64_t>(
      std::min<std::uint64_t>(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::size_t>::max()));
  // Compared before adding, since the sum itself could overflow. From base 10, -10 reaches 0,
  // while -11 raises and leaves FPosition as it was.
  if (AOffset < -base ||
      (AOffset > 0 && static_cast<std::uint64_t>(AOffset) > kLast - static_cast<std::uint64_t>(base)))
    throw EStreamError("Stream position out of range");
  FPosition = static_cast<std::size_t>(base + AOffset);
  return base + AOffset;
}
