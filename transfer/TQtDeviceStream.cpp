/*
 * Forwards writes, seeks and size queries to a borrowed QIODevice and turns its failure results
 * into stream exceptions.
 */
#include "transfer/TQtDeviceStream.h"

#include <QIODevice>

#include "platform/Exception.h"

std::size_t TQtDeviceStream::Read(void*, std::size_t) { throw EReadError("Stream read error"); }

void TQtDeviceStream::Write(const void* ABuffer, std::size_t ACount) {
  const qint64 written = FDevice.write(static_cast<const char*>(ABuffer), static_cast<qint64>(ACount));
  // Covers both -1 and a short count; bytes already written stay in the device.
  if (written != static_cast<qint64>(ACount)) {
    const QString reason = FDevice.errorString();
    throw EWriteError(reason.isEmpty() ? std::string("Stream write error")
                                       : "Stream write error: " + reason.toStdString());
  }
}

std::int64_t TQtDeviceStream::Seek(std::int64_t AOffset, TSeekOrigin AOrigin) {
  std::int64_t target = AOffset;
  if (AOrigin == TSeekOrigin::soCurrent) target += FDevice.pos();
  if (AOrigin == TSeekOrigin::soEnd) target += FDevice.size();
  // Seeking to the current position skips the device call, so asking for the position with offset
  // 0 from soCurrent works on a device that cannot seek.
  if (target != FDevice.pos() && !FDevice.seek(target)) throw EStreamError("Stream seek error");
  return FDevice.pos();
}

std::int64_t TQtDeviceStream::Size() { return FDevice.size(); }
