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

  // A small but well-formed 64-bit Windows program around Image(): headers,
  // one section holding the image's bytes, nothing behind it. Signing tools
  // take it as they take a linked program.
  static QByteArray WindowsProgram(int sectionSize = 4096) {
    constexpr int kHeaders = 0x200, kOptional = 0x58, kSection = kOptional + 240;
    QByteArray pe(kHeaders, '\0');
    const auto put = [&pe](int at, quint64 value, int bytes) {
      for (int i = 0; i < bytes; ++i) pe[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    pe.replace(0, 2, "MZ");
    put(0x3c, 0x40, 4);
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    put(0x44, 0x8664, 2);              // x86-64
    put(0x46, 1, 2);                   // one section
    put(0x54, 240, 2);                 // optional header size
    put(0x56, 0x22, 2);                // executable, large addresses
    put(kOptional, 0x20b, 2);          // PE32+
    put(kOptional + 16, 0x1000, 4);    // entry point
    put(kOptional + 20, 0x1000, 4);    // base of code
    put(kOptional + 24, 0x140000000, 8);
    put(kOptional + 32, 0x1000, 4);    // section alignment
    put(kOptional + 36, 0x200, 4);     // file alignment
    put(kOptional + 40, 6, 2);
    put(kOptional + 48, 6, 2);
    put(kOptional + 56, 0x1000 + ((sectionSize + 0xfff) & ~0xfff), 4);
    put(kOptional + 60, kHeaders, 4);
    put(kOptional + 68, 2, 2);         // GUI subsystem
    put(kOptional + 72, 0x100000, 8);
    put(kOptional + 80, 0x1000, 8);
    put(kOptional + 88, 0x100000, 8);
    put(kOptional + 96, 0x1000, 8);
    put(kOptional + 108, 16, 4);       // data directories
    pe.replace(kSection, 5, ".text");
    put(kSection + 8, sectionSize, 4);
    put(kSection + 12, 0x1000, 4);
    put(kSection + 16, (sectionSize + 0x1ff) & ~0x1ff, 4);
    put(kSection + 20, kHeaders, 4);
    put(kSection + 36, 0x60000020, 4);
    QByteArray section = Image(sectionSize);
    section.resize((sectionSize + 0x1ff) & ~0x1ff, '\0');
    return pe + section;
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
