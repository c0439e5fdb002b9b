#include "platform/Volumes.h"

#include <sys/statvfs.h>

// The Linux edition shows one drive, C:, a fixed one standing for the root
// file system, so the drive rules find the same drive a typical Windows
// machine gives them.
namespace {
constexpr char kSystemDrive = 'C';
}  // namespace

std::uint32_t LogicalDriveMask() { return 1u << (kSystemDrive - 'A'); }

TDriveType DriveTypeOf(char ALetter) {
  const char upper = ALetter >= 'a' && ALetter <= 'z' ? static_cast<char>(ALetter - 'a' + 'A') : ALetter;
  return upper == kSystemDrive ? TDriveType::dtFixed : TDriveType::dtNoRootDir;
}

bool VolumeSerialOf(char ALetter, std::uint32_t& ASerial) {
  if (DriveTypeOf(ALetter) != TDriveType::dtFixed) return false;
  struct statvfs info {};
  if (::statvfs("/", &info) != 0) return false;
  // The file system id is the nearest the system has to a volume serial.
  ASerial = static_cast<std::uint32_t>(info.f_fsid & 0xFFFFFFFFu);
  return true;
}
