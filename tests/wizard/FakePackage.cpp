// The package the wizard tests serve: run with "/VERYSILENT" it plays the
// installer (copies itself into the install folder as the application and
// records that folder in the hive); run otherwise it plays the installed
// application. Both roles append one line to the trace file the test names:
//   install <mode of argv[0] in octal> <argv[0]> <arguments...>
//   launched <argv[0]> <arguments...>
// Fields are separated by tabs, so paths with blanks stay whole. With
// FAKE_INSTALL_HOLD set, the installer waits (a minute at most) until the file
// it names exists.

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Registry.h"

namespace {

QString Env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

void AppendTrace(const QStringList& fields) {
  QFile trace(Env("FAKE_TRACE_FILE"));
  if (!trace.open(QIODevice::Append)) return;
  trace.write(fields.join('\t').toUtf8() + '\n');
}

QStringList Arguments(int argc, char** argv) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const QStringList args = Arguments(argc, argv);
  if (args.size() < 2 || args[1] != QLatin1String("/VERYSILENT")) {
    AppendTrace(QStringList{QStringLiteral("launched")} + args);
    return 0;
  }

  struct stat info {};
  const int mode = ::stat(argv[0], &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
  AppendTrace(QStringList{QStringLiteral("install"), QString::number(mode, 8)} + args);

  // A test that acts while the installation runs lets it end by creating this file.
  if (const QString hold = Env("FAKE_INSTALL_HOLD"); !hold.isEmpty()) {
    for (int i = 0; i < 6000 && !QFile::exists(hold); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const QString installDir = Env("FAKE_INSTALL_DIR");
  const QString program = installDir + '/' + Env("FAKE_APP_EXE");
  QDir().mkpath(installDir);
  QFile::remove(program);
  if (!QFile::copy(QStringLiteral("/proc/self/exe"), program)) return 90;
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (Env("FAKE_REGISTER") != QLatin1String("0")) {
    const QString key =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Env("FAKE_APP_ID") + "_is1";
    if (!WriteRegistryString(key.toStdString(), "Inno Setup: App Path", installDir.toStdString())) return 91;
  }
  return Env("FAKE_EXIT_CODE").toInt();
}
