// A Qt device as the stream a request writes a body into: writes that fall
// short raise EWriteError with the device's own reason. For the callers that
// still hold their sinks as QIODevice.
#pragma once

#include "platform/Stream.h"

class QIODevice;

class TQtDeviceStream final : public TStream {
 public:
  explicit TQtDeviceStream(QIODevice& ADevice) : FDevice(ADevice) {}
  // Requests only write; reading raises EReadError.
  std::size_t Read(void* ABuffer, std::size_t ACount) override;
  void Write(const void* ABuffer, std::size_t ACount) override;
  using TStream::Write;
  std::int64_t Seek(std::int64_t AOffset, TSeekOrigin AOrigin) override;
  std::int64_t Size() override;

 private:
  QIODevice& FDevice;
};
