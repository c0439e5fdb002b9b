// The reseller's co-branding block appended to the setup file: read once, from a
// temporary copy of the own executable, never raising.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

class TInstallerCobranding {
 public:
  // Reads the block of AFileName (the own executable when empty).
  explicit TInstallerCobranding(const std::string& AFileName = std::string());
  // An empty co-branding that reads no file: for filling from a body that
  // was found elsewhere (ParseCobrandingXml).
  struct TEmpty {};
  explicit TInstallerCobranding(TEmpty) {}
  TInstallerCobranding(const TInstallerCobranding&) = delete;
  TInstallerCobranding& operator=(const TInstallerCobranding&) = delete;

  bool IsExist() const { return !FCompanyName.empty() && !FCobranderId.empty(); }
  const std::string& CompanyName() const { return FCompanyName; }
  const std::string& CompanyUrl() const { return FCompanyUrl; }
  const std::string& CobranderId() const { return FCobranderId; }
  // Decoded logo bytes; callers only read it and may move its position.
  TMemoryStream& AboutLogo() { return FAboutLogo; }

  // The body between the last two markers of ASource, read backwards in
  // windows of 1,024 bytes; false (ABody untouched) when there is none. The
  // stream's failures pass through.
  static bool FindCobrandingBlock(TStream& ASource, std::string& ABody);
  // How much of the file the search reads at once, counted from its end: a
  // marker or a body may straddle the border between two reads.
  static constexpr std::int64_t SearchReadSize = 256 * 1024;
  // Sets the fields a block's XML body names, through the installed XML
  // reader; a body that is not well-formed sets none. Never raises.
  void ParseCobrandingXml(const std::string& ABody);

 private:
  void ReadBlockOf(const std::string& AFileName);
  void ReadFields(const std::string& ABody);
  void DecodeBase64ToStream(const std::string& ABase64, TMemoryStream& ADestination);

  std::string FCompanyUrl;
  std::string FCompanyName;
  TMemoryStream FAboutLogo;
  std::string FCobranderId;
};

// Starts reading the single co-branding of this process on a thread of its
// own, so that the read overlaps the start of the user interface. Needs the
// XML reader installed. Any thread; a second call does nothing.
void StartReadingInstallerCobranding();

// The single co-branding of this process: the one started above, waited for,
// or else read on the first call. Any thread.
TInstallerCobranding* GetInstallerCobranding();

// The 22 bytes that open and close a block. The program holds them once, so a
// file without an appended block shows exactly one occurrence.
std::string CobrandingMarker();
