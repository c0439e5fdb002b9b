#include "platform/Volumes.h"

#include <windows.h>

#include <string>

namespace {

std::wstring RootOf(char ALetter) { return std::wstring(1, static_cast<wchar_t>(ALetter)) + L":\\"; }

}  // namespace

// Bit 0 stands for A, bit 2 for C; the mask is 0 if the call fails.
std::uint32_t LogicalDriveMask() { return GetLogicalDrives(); }

TDriveType DriveTypeOf(char ALetter) {
  switch (GetDriveTypeW(RootOf(ALetter).c_str())) {
    case DRIVE_NO_ROOT_DIR:
      return TDriveType::dtNoRootDir;
    case DRIVE_REMOVABLE:
      return TDriveType::dtRemovable;
    case DRIVE_FIXED:
      return TDriveType::dtFixed;
    case DRIVE_REMOTE:
      return TDriveType::dtRemote;
    case DRIVE_CDROM:
      return TDriveType::dtCdRom;
    case DRIVE_RAMDISK:
      return TDriveType::dtRamDisk;
    default:
      return TDriveType::dtUnknown;
  }
}

bool VolumeSerialOf(char ALetter, std::uint32_t& ASerial) {
  DWORD serial = 0, maxComponent = 0, flags = 0;
  // An empty drive (a card reader without a card) must not ask the user.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const BOOL ok =
      GetVolumeInformationW(RootOf(ALetter).c_str(), nullptr, 0, &serial, &maxComponent, &flags, nullptr, 0);
  // The error mode belongs to the whole process, so the earlier one is restored before either
  // return.
  SetErrorMode(previous);
  if (!ok) return false;
  // Written only on success; after a false the caller's value is unchanged.
  ASerial = serial;
  return true;
}
