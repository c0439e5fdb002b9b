// The drives a volume serial number is taken from. Windows answers for its
// drive letters; the Linux edition shows one fixed drive, C:, whose serial is
// the root file system's id.
#pragma once

#include <cstdint>

enum class TDriveType { dtUnknown, dtNoRootDir, dtRemovable, dtFixed, dtRemote, dtCdRom, dtRamDisk };

// Bit n set: the drive letter 'A' + n exists.
std::uint32_t LogicalDriveMask();
TDriveType DriveTypeOf(char ALetter);
// False when the volume information of the drive's root cannot be read.
bool VolumeSerialOf(char ALetter, std::uint32_t& ASerial);
