/*
 * Reads and writes registry strings and checks for keys, with the key given as one text path. Each
 * public function splits the path into a predefined root and a subkey, opens or creates the key in
 * the 32-bit view, does its work and closes the key. Failures come back as a plain false: an
 * unknown root, a missing key and denied access look the same to the caller.
 */
#include "platform/Registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/WinText.h"

namespace {

struct TKeyPath {
  HKEY Root = nullptr;
  std::wstring SubKey;
};

// "HKEY_LOCAL_MACHINE\SOFTWARE\..." (or "HKLM\..."): the root by its name,
// the rest as the key below it.
bool SplitKeyPath(const std::string& AKeyPath, TKeyPath& APath) {
  // HKLM\SOFTWARE\App has its first backslash at 4, giving root HKLM and subkey SOFTWARE\App.
  // Without a backslash the whole text is the root and the subkey stays empty, which means the
  // root key itself.
  const std::wstring path = Utf8ToWide(AKeyPath);
  const auto slash = path.find(L'\\');
  const std::wstring root = path.substr(0, slash);
  static const struct {
    const wchar_t* Name;
    HKEY Root;
  } kRoots[] = {{L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {L"HKLM", HKEY_LOCAL_MACHINE},
                {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {L"HKCU", HKEY_CURRENT_USER},
                {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {L"HKEY_USERS", HKEY_USERS}};
  for (const auto& known : kRoots) {
    // The comparison ignores case, so hklm is accepted as well.
    if (lstrcmpiW(root.c_str(), known.Name) == 0) {
      APath.Root = known.Root;
      APath.SubKey = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
      return true;
    }
  }
  return false;
}

// The wizard is a 32-bit program and reads what a 32-bit installer wrote: the
// 32-bit view, whichever edition of Windows it runs on.
constexpr REGSAM kView = KEY_WOW64_32KEY;

}  // namespace

bool ReadRegistryString(const std::string& AKeyPath, const std::string& AValueName, std::string& AValue) {
  TKeyPath path;
  if (!SplitKeyPath(AKeyPath, path)) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(path.Root, path.SubKey.c_str(), 0, KEY_QUERY_VALUE | kView, &key) != ERROR_SUCCESS) return false;
  const std::wstring name = Utf8ToWide(AValueName);
  DWORD type = 0, size = 0;
  // Without a buffer this query only learns the type and the size in bytes; a value that is not
  // text is refused here.
  bool ok = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ);
  std::vector<wchar_t> value;
  while (ok) {
    // Room for a closing NUL the stored value may lack; the value may grow
    // between the two calls.
    value.assign(size / sizeof(wchar_t) + 2, L'\0');
    // One element fewer than the buffer holds is offered, so the last one stays NUL: a stored size
    // of 10 bytes gives 7 elements and 12 bytes offered.
    size = static_cast<DWORD>((value.size() - 1) * sizeof(wchar_t));
    const LONG result =
        RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    // size now holds the larger need, so the next round allocates enough for it.
    if (result == ERROR_MORE_DATA) continue;
    ok = result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ);
    break;
  }
  RegCloseKey(key);
  if (!ok) return false;
  // The byte count normally includes the stored NUL: 8 bytes for abc make length 4, which is cut
  // to 3. Variables in REG_EXPAND_SZ text are left unexpanded.
  std::size_t length = size / sizeof(wchar_t);
  while (length > 0 && value[length - 1] == L'\0') --length;
  AValue = WideToUtf8(std::wstring_view(value.data(), length));
  return true;
}

bool RegistryKeyExists(const std::string& AKeyPath) {
  TKeyPath path;
  if (!SplitKeyPath(AKeyPath, path)) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(path.Root, path.SubKey.c_str(), 0, KEY_QUERY_VALUE | kView, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool WriteRegistryString(const std::string& AKeyPath, const std::string& AValueName, const std::string& AValue) {
  TKeyPath path;
  if (!SplitKeyPath(AKeyPath, path)) return false;
  HKEY key = nullptr;
  // Opens the key if it exists, otherwise creates it along with missing parents.
  if (RegCreateKeyExW(path.Root, path.SubKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | kView, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const std::wstring value = Utf8ToWide(AValue);
  // The size is in bytes and must include the closing NUL: abc takes (3 + 1) * 2 = 8.
  const bool ok =
      RegSetValueExW(key, Utf8ToWide(AValueName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
