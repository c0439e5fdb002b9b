// The resources the Windows edition carries: every built-in name the wizard
// asks for, byte for byte the files the Linux edition carries too, read through
// the program's LoadResourceBytes; the version block from the project version;
// the manifest's requests.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProductSettings.h"
#include "platform/Exception.h"
#include "platform/Resources.h"
#include "platform/win32/WinText.h"

namespace {

std::optional<std::string> Resource(const wchar_t* name, const wchar_t* type) {
  HRSRC info = FindResourceW(nullptr, name, type);
  if (!info) return std::nullopt;
  HGLOBAL data = LoadResource(nullptr, info);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, info));
}

std::string SourceFile(const std::string& relative) {
  const char* root = std::getenv("TW_SOURCE_DIR");
  std::ifstream file(std::string(root ? root : ".") + "/resources/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(Win32Resources, EveryNameHoldsItsFile) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"MI_SKIN", "skin/MI_SKIN.qss"},
      {"WELCOME", "images/WELCOME.png"},
      {"LicenseAgreement", "text/LicenseAgreement.txt"},
      {"ServiceLevelAgreement", "text/ServiceLevelAgreement.txt"},
  };
  for (int n = 1; n <= 10; ++n)
    cases.emplace_back("PROMO_" + std::to_string(n), "images/PROMO_" + std::to_string(n) + ".png");
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const std::string expected = SourceFile(file);
    ASSERT_FALSE(expected.empty()) << "cannot read " << file;
    const std::string actual = LoadResourceBytes(name);
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
  }
}

// A name the program does not carry as raw data is not found, also one that
// the system would cut at a NUL and so read as another.
TEST(Win32Resources, OtherNamesAreNotFound) {
  const std::vector<std::string> names = {"PROMO_11", "", std::string("WELCOME\0.png", 11)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_THROW(LoadResourceBytes(name), EResNotFound);
  }
}

std::wstring VersionText(const std::vector<char>& block, const wchar_t* key) {
  wchar_t* text = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return {};
  return std::wstring(text, length > 0 ? length - 1 : 0);  // the length counts the closing NUL
}

TEST(Win32Resources, VersionBlockCarriesTheProjectVersion) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u) << GetLastError();
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, 52u);  // the wizard's version texts refuse a shorter block
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), ProductSettings::VersionMajor);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), ProductSettings::VersionMinor);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), ProductSettings::VersionPatch);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), ProductSettings::VersionBuild);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(WideToUtf8(VersionText(block, L"FileVersion")), ProductSettings::Version);
  EXPECT_EQ(WideToUtf8(VersionText(block, L"OriginalFilename")), "QuaylineManagerSetup.exe");
}

// The system honours the manifest's dependency only when the whole manifest
// parses: the process then loads comctl32 from the side-by-side assembly.
TEST(Win32Resources, ManifestGivesCommonControls6) {
  HMODULE comctl = LoadLibraryW(L"comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(comctl, path, MAX_PATH);
  std::string loaded = WideToUtf8(path);
  for (char& c : loaded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(loaded.find("microsoft.windows.common-controls_"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("_6.0."), std::string::npos) << loaded;
  FreeLibrary(comctl);
}

// Wine shows neither request, so the text must: administrator rights for the
// installer it runs, and per-monitor DPI awareness (version 2, older systems
// the "true/pm" form).
TEST(Win32Resources, ManifestAsksForAdministratorAndPerMonitorDpi) {
  const auto manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_TRUE(manifest.has_value());
  for (const char* request : {"level=\"requireAdministrator\"", ">PerMonitorV2", ">true/pm<"})
    EXPECT_NE(manifest->find(request), std::string::npos) << request;
}

}  // namespace
