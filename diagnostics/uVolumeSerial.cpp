/*
 * Chooses a drive from the mask through the queries handed in and formats its serial as hex
 * digits.
 */
#include "diagnostics/uLog.h"
#include "platform/Text.h"

std::string FormatVolumeSerial(std::uint32_t ASerial) { return IntToHex(ASerial, 8); }

std::string SystemVolumeSerialOf(const TVolumeQueries& AVolumes) {
  const std::uint32_t mask = AVolumes.LogicalDriveMask();
  char chosen = 0, firstExisting = 0;
  for (int n = 0; n < 26 && !chosen; ++n) {
    // Bit 0 is A: with mask 0xC, C removable and D fixed, firstExisting becomes C and chosen D.
    if ((mask & (1u << n)) == 0) continue;
    const char letter = static_cast<char>('A' + n);
    if (!firstExisting) firstExisting = letter;
    if (AVolumes.DriveTypeOf(letter) == TDriveType::dtFixed) chosen = letter;
  }
  if (!chosen) chosen = firstExisting ? firstExisting : 'C';
  // An unreadable volume still gives a stable client id: the zero serial.
  std::uint32_t serial = 0;
  // Drops whatever a failed query left in serial.
  if (!AVolumes.VolumeSerialOf(chosen, serial)) serial = 0;
  return FormatVolumeSerial(serial);
}
