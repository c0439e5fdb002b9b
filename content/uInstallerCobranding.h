// The reseller's co-branding block appended to the setup file: read once, from a
// temporary copy of the own executable, never raising. Main thread only.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>

class TInstallerCobranding {
 public:
  // Reads the block of AFileName (the own executable when empty).
  explicit TInstallerCobranding(const QString& AFileName = QString());

  bool IsExist() const { return !FCompanyName.isEmpty() && !FCobranderId.isEmpty(); }
  QString CompanyName() const { return FCompanyName; }
  QString CompanyUrl() const { return FCompanyUrl; }
  QString CobranderId() const { return FCobranderId; }
  // Decoded logo bytes; callers only read it and may move its position.
  QBuffer& AboutLogo() { return FAboutLogo; }

 private:
  QString FCompanyUrl;
  QString FCompanyName;
  QByteArray FAboutLogoBytes;
  QBuffer FAboutLogo;
  QString FCobranderId;
};

// The single co-branding of this process, read on the first call.
TInstallerCobranding* GetInstallerCobranding();
