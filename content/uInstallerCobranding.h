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
  TInstallerCobranding(const TInstallerCobranding&) = delete;
  TInstallerCobranding& operator=(const TInstallerCobranding&) = delete;

  bool IsExist() const { return !FCompanyName.isEmpty() && !FCobranderId.isEmpty(); }
  QString CompanyName() const { return FCompanyName; }
  QString CompanyUrl() const { return FCompanyUrl; }
  QString CobranderId() const { return FCobranderId; }
  // Decoded logo bytes; callers only read it and may move its position.
  QBuffer& AboutLogo() { return FAboutLogo; }

 private:
  void ReadBlockOf(const QString& AFileName);
  static bool FindCobrandingBlock(QIODevice& ASource, QByteArray& ABody);
  void ParseCobrandingXml(const QByteArray& ABody);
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
