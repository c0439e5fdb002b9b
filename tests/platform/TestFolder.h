// A private temporary folder for one test, removed with everything in it.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>

class TTestFolder {
 public:
  // QTemporaryDir replaces the XXXXXX with random characters, so equal name parts still give
  // different folders.
  explicit TTestFolder(const QString& namePart = QString())
      : FDir(QDir::tempPath() + QStringLiteral("/tw-platform-") + namePart + QStringLiteral("XXXXXX")) {}
  QString Path() const { return FDir.path(); }
  QString File(const QString& name) const { return FDir.filePath(name); }
  // A file that can't be opened gives an empty array, just as an empty file does.
  QByteArray Read(const QString& name) const {
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private:
  // Its destructor deletes the folder; being uncopyable, it keeps TTestFolder uncopyable too.
  QTemporaryDir FDir;
};

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so it runs at least once even with a zero
  // timeout.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
