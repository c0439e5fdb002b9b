// The reseller's co-branding block appended to the setup file: read once, from a
// temporary copy of the own executable, never raising. Main thread only.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

class TInstallerCobranding {
 public:
  // Reads the block of AFileName (the own executable when empty).
  explicit TInstallerCobranding(const QString& AFileName = QString());
  // An empty co-branding that reads no file: for filling from a body that
  // was found elsewhere (ParseCobrandingXml).
  struct TEmpty {};
  explicit TInstallerCobranding(TEmpty);
  TInstallerCobranding(const TInstallerCobranding&) = delete;
  TInstallerCobranding& operator=(const TInstallerCobranding&) = delete;

  bool IsExist() const { return !FCompanyName.isEmpty() && !FCobranderId.isEmpty(); }
  QString CompanyName() const { return FCompanyName; }
  QString CompanyUrl() const { return FCompanyUrl; }
  QString CobranderId() const { return FCobranderId; }
  // Decoded logo bytes; callers only read it and may move its position.
  QBuffer& AboutLogo() { return FAboutLogo; }

  // The body between the last two markers of ASource, read backwards in
  // windows of 1,024 bytes; false (ABody untouched) when there is none.
  static bool FindCobrandingBlock(QIODevice& ASource, QByteArray& ABody);
  // How much of the file the search reads at once, counted from its end: a
  // marker or a body may straddle the border between two reads.
  static constexpr qint64 SearchReadSize = 256 * 1024;
  // Sets the fields a block's XML body names; a body that is not well-formed
  // sets none. Never raises.
  void ParseCobrandingXml(const QByteArray& ABody);

 private:
  void ReadBlockOf(const QString& AFileName);
  void DecodeBase64ToStream(const QString& ABase64, QBuffer& ADestination);

  QString FCompanyUrl;
  QString FCompanyName;
  QByteArray FAboutLogoBytes;
  QBuffer FAboutLogo;
  QString FCobranderId;
};

// The single co-branding of this process, read on the first call.
TInstallerCobranding* GetInstallerCobranding();

// The 22 bytes that open and close a block. The program holds them once, so a
// file without an appended block shows exactly one occurrence.
QByteArray CobrandingMarker();
