#include "platform/Resources.h"

#include <windows.h>

#include "platform/Exception.h"
#include "platform/win32/WinText.h"

std::string LoadResourceBytes(const std::string& AName) {
  // Bare names only, as on Linux: FindResource reads "#12" as the number 12
  // and stops at a NUL, so either would find some other resource.
  if (AName.empty() || AName.front() == '#' || AName.find('\0') != std::string::npos)
    throw EResNotFound("Resource " + AName + " not found");
  // The program's own file: a DLL that calls this still gets the program's resources.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, Utf8ToWide(AName).c_str(), RT_RCDATA);
  if (!info) throw EResNotFound("Resource " + AName + " not found");
  HGLOBAL data = LoadResource(module, info);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) throw EResNotFound("Resource " + AName + " not found");
  // Resources stay mapped with the module: nothing to free.
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, info));
}
