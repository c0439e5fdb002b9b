// Sandbox for reading co-branding blocks: files made by the test in a private
// folder, TMPDIR pointed at an empty sub-folder that must be empty again after
// every test (the reader's temporary copy never stays behind).
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "content/uInstallerCobranding.h"

class CobrandingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FWork.isValid());
    FTempDir = FWork.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(FTempDir));
    FHadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    FOldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(FTempDir));
  }

  void TearDown() override {
    EXPECT_EQ(QDir(FTempDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList())
        << "temporary files left behind";
    if (FHadTmpDir)
      qputenv("TMPDIR", FOldTmpDir);
    else
      qunsetenv("TMPDIR");
  }

  // Stand-in for an executable image: arbitrary bytes with stray '@' and the
  // one marker that the program's own code holds.
  static QByteArray Image(int size = 5000) {
    QByteArray image;
    for (int i = 0; image.size() < size; ++i) image.append(static_cast<char>((i * 131 + 7) % 251));
    image.replace(1200, Marker().size(), Marker());
    return image;
  }

  static QByteArray Marker() { return QByteArray::fromStdString(CobrandingMarker()); }
  static QByteArray Block(const QByteArray& body) { return Marker() + body + Marker(); }

  QString Write(const QByteArray& content, const QString& name = QStringLiteral("setup.bin")) {
    const QString path = FWork.path() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(content), content.size());
    return path;
  }

  std::unique_ptr<TInstallerCobranding> Read(const QByteArray& content) {
    return std::make_unique<TInstallerCobranding>(Write(content).toStdString());
  }

  QString TempDir() const { return FTempDir; }
  QString WorkDir() const { return FWork.path(); }

 private:
  QTemporaryDir FWork;
  QString FTempDir;
  bool FHadTmpDir = false;
  QByteArray FOldTmpDir;
};
