/*
 * Supplies two texts that identify the computer: the MachineGuid value from the registry and the
 * computer's name. Either comes back empty when the system does not deliver it, so callers must
 * expect that.
 */
#include "platform/MachineIdentity.h"

#include <windows.h>

#include "platform/Text.h"
#include "platform/win32/WinText.h"

std::string ReadMachineId() {
  // The system writes it in the 64-bit view; a 32-bit program must ask there.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &key) != ERROR_SUCCESS)
    return {};
  wchar_t value[128] = {};
  // One element is held back, 254 of 256 bytes offered, so the text ends in NUL even if the stored
  // value lacks one. A longer value fails the query and gives an empty result.
  DWORD size = sizeof value - sizeof(wchar_t), type = 0;
  const LONG result = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  return TrimText(WideToUtf8(value));
}

std::string HostName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  // On success size has changed from the buffer's capacity to the name's length without the NUL.
  return WideToUtf8(std::wstring_view(name, size));
}
