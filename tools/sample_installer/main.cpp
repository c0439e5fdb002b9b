// The sample installer, served as the install package: with "/VERYSILENT" it
// installs the sample application as "<folder>/Quayline_Manager.exe" and
// records the folder under the product's uninstall key in the registry hive,
// as the product's real installer does.
//   folder:    MI_INSTALL_DIR, else $XDG_DATA_HOME/Corvane/Tillwright for Quayline
//   hive:      MI_REGISTRY_FILE, else the platform layer's default
//   exit code: 0, or MI_INSTALLER_EXIT_CODE after a successful install
//   MI_INSTALLER_DELAY_MS: takes that long, so a demo can see the wizard's "Installing"
//   MI_TRACE_FILE: gets a line "installer started pid=N <arguments>" (shared with the application)
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Payload.h"
#include "ProductSettings.h"
#include "platform/Exception.h"
#include "platform/TempFiles.h"
#include "platform/posix/RegistryHive.h"

namespace {

const QString kAppExeName = QStringLiteral("Quayline_Manager.exe");
const QString kUninstallKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%1_is1");

QString InstallFolder() {
  if (const char* dir = std::getenv("MI_INSTALL_DIR"); dir && *dir) return QFile::decodeName(dir);
  QString data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    data = QFile::decodeName(xdg);
  else
    data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/Corvane/Tillwright for Quayline");
}

// Written beside the target and renamed over it, so a running copy of the
// application keeps its file and nobody sees half a program.
bool InstallProgram(const QString& folder, QString& error) {
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("cannot create the folder %1").arg(folder);
    return false;
  }
  QString part;
  try {
    part = QString::fromStdString(
        CreateUniqueTempFile("." + kAppExeName.toStdString() + "-", ".part", folder.toStdString()));
  } catch (const EOSError& e) {
    error = QString::fromStdString(e.Message());
    return false;
  }
  QFile out(part);
  const auto size = static_cast<qint64>(SampleAppSize());
  const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       out.write(reinterpret_cast<const char*>(SampleAppBytes()), size) == size && out.flush() &&
                       ::fchmod(out.handle(), 0755) == 0;
  out.close();
  const QString target = folder + QLatin1Char('/') + kAppExeName;
  if (!written || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
    error = QStringLiteral("cannot write %1").arg(target);
    DeleteFileIfExists(part.toStdString());
    return false;
  }
  return true;
}

// Lets a driver of the wizard see when the installation phase has begun.
void Trace(int argc, char** argv) {
  const char* file = std::getenv("MI_TRACE_FILE");
  if (!file || !*file) return;
  QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral(" installer started pid=") +
                 QString::number(getpid());
  for (int i = 1; i < argc; ++i) line += QLatin1Char(' ') + QString::fromLocal8Bit(argv[i]);
  QFile trace(QFile::decodeName(file));
  if (trace.open(QIODevice::Append | QIODevice::Text)) trace.write(line.toUtf8() + '\n');
}

}  // namespace

int main(int argc, char** argv) {
  Trace(argc, argv);
  bool silent = false;
  for (int i = 1; i < argc; ++i)
    if (QString::fromLocal8Bit(argv[i]).compare(QLatin1String("/VERYSILENT"), Qt::CaseInsensitive) == 0) silent = true;
  if (!silent) {
    std::fprintf(
        stderr,
        "Tillwright for Quayline sample installer: only a silent install is offered; run it with /VERYSILENT\n");
    return 2;
  }

  if (const char* delay = std::getenv("MI_INSTALLER_DELAY_MS"); delay && *delay)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));

  const QString folder = QDir::cleanPath(QDir(InstallFolder()).absolutePath());
  QString error;
  if (!InstallProgram(folder, error)) {
    std::fprintf(stderr, "sample installer: %s\n", qPrintable(error));
    return 1;
  }
  const std::string key = kUninstallKey.arg(QString::fromLatin1(ProductSettings::AppId)).toStdString();
  if (!WriteRegistryString(key, "Inno Setup: App Path", folder.toStdString()) ||
      !WriteRegistryString(key, "DisplayName", "Tillwright for Quayline")) {
    std::fprintf(stderr, "sample installer: cannot record the install folder in %s\n", RegistryFilePath().c_str());
    return 1;
  }
  std::printf("Installed %s/%s\n", qPrintable(folder), qPrintable(kAppExeName));
  if (const char* code = std::getenv("MI_INSTALLER_EXIT_CODE"); code && *code) return std::atoi(code);
  return 0;
}
