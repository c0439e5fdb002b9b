#include "diagnostics/uLog.h"

#include <sys/statvfs.h>

#include <QFileInfo>
#include <cstdint>

#include "ProductSettings.h"
#include "analytics/uAnalyticsTracker.h"
#include "diagnostics/uVersionBlock.h"
#include "platform/Exception.h"

namespace {

struct TFixedFileInfo {
  std::uint32_t Signature;
  std::uint32_t StrucVersion;
  std::uint32_t FileVersionMS;
  std::uint32_t FileVersionLS;
  std::uint32_t ProductVersionMS;
  std::uint32_t ProductVersionLS;
  std::uint32_t FileFlagsMask;
  std::uint32_t FileFlags;
  std::uint32_t FileOS;
  std::uint32_t FileType;
  std::uint32_t FileSubtype;
  std::uint32_t FileDateMS;
  std::uint32_t FileDateLS;
};
static_assert(sizeof(TFixedFileInfo) == kVersionBlockSize);

constexpr std::uint32_t Half(int high, int low) {
  return (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF);
}

constexpr std::uint32_t kVersionMS = Half(ProductSettings::VersionMajor, ProductSettings::VersionMinor);
constexpr std::uint32_t kVersionLS = Half(ProductSettings::VersionPatch, ProductSettings::VersionBuild);

// The program's own version block. This file is linked into every program that
// reports its version, and `used` keeps the otherwise unreferenced object.
[[gnu::used, gnu::section(".tw_version")]] const TFixedFileInfo kOwnVersionBlock = {
    kVersionBlockSignature,
    0x00010000,  // structure version 1.0
    kVersionMS,
    kVersionLS,
    kVersionMS,
    kVersionLS,
    0x3F,  // every defined flag is meaningful
    0,
    0,  // operating system: unknown
    1,  // an application
    0,
    0,
    0,
};

// The kernel's link to the running image: it opens even when the file on disk
// has since been replaced or removed, as an updater may well do.
const QString kOwnExecutable = QStringLiteral("/proc/self/exe");

}  // namespace

QString GetFileVersionText(const QString& AFileName, bool ABuild) {
  const QString path = AFileName.isEmpty() ? kOwnExecutable : AFileName;
  if (!QFileInfo(path).isFile()) return QStringLiteral("File not found: %1").arg(path);
  const auto version = ReadFileVersion(path);
  if (!version) return QString();
  if (ABuild) {
    return QStringLiteral("%1.%2.%3 (%4: %5)")
        .arg(version->Major)
        .arg(version->Minor)
        .arg(version->Release)
        .arg(QStringLiteral("Build"))
        .arg(version->Build);
  }
  return QStringLiteral("%1.%2.%3.%4")
      .arg(version->Major)
      .arg(version->Minor)
      .arg(version->Release)
      .arg(version->Build);
}

QString FormatVolumeSerial(quint32 ASerial) {
  return QStringLiteral("%1").arg(ASerial, 8, 16, QLatin1Char('0')).toUpper();
}

QString GetSystemVolumeSerial() {
  // The root file system stands in for the system drive; its id is unreadable
  // only on a broken system, where a zero serial still gives a stable client id.
  struct statvfs info {};
  const quint32 serial = statvfs("/", &info) == 0 ? static_cast<quint32>(info.f_fsid & 0xFFFFFFFFu) : 0;
  return FormatVolumeSerial(serial);
}

void TExceptionHandler::OnException(QObject* /*Sender*/, const std::exception& E) {
  try {
    GetAnalyticsTracker()->SendCrash(ExceptionClassName(E));
  } catch (...) {
    // The crash hook must not become a crash of its own; the report is lost.
  }
}
