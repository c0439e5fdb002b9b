// The registry hive reader and writer. Input (NUL-separated): key, value name,
// value, hive file (none when empty). Writing a value must either be refused,
// for a file that is no hive or a text holding a line break, with the file left
// byte for byte as it was; or succeed so that the value reads back as written,
// its key exists, and every other value and key that could be read before reads
// the same afterwards.
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/posix/HiveText.h"
#include "platform/posix/RegistryHive.h"

namespace {

QString HivePath() {
  // A memory file system keeps the writer's fsync cheap; the folder goes when the run ends.
  static const QTemporaryDir dir(
      (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
      QStringLiteral("/tw_fuzz_hive_XXXXXX"));
  if (!dir.isValid()) FuzzPropertyBroken("a private folder for the hive", __FILE__, __LINE__);
  return dir.filePath(QStringLiteral("registry.reg"));
}

// The value name a line names, read the way the export format writes it.
std::optional<QString> NameOnLine(const QString& line) {
  if (line.startsWith(QLatin1Char('@'))) return QString();
  if (!line.startsWith(QLatin1Char('"'))) return std::nullopt;
  QString name;
  for (qsizetype i = 1; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('"')) return name;
    if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) ++i;
    name += line[i];
  }
  return std::nullopt;
}

struct TProbe {
  QString Key;
  QString Name;
  bool KeyExists = false;
  bool Found = false;
  QString Value;
};

// Every key the hive text seems to name, each with every value name it seems to
// hold and the value name being written; plus the key being written.
std::vector<TProbe> ProbesOf(const QString& hive, const QString& key, const QString& name) {
  QStringList keys{key};
  QStringList names{name};
  for (QString line : hive.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
      keys.append(trimmed.mid(1, trimmed.size() - 2));
    else if (auto found = NameOnLine(line))
      names.append(*found);
  }
  keys.removeDuplicates();
  names.removeDuplicates();
  std::vector<TProbe> probes;
  // A few of each: every probe reads the whole hive twice.
  for (const QString& k : keys.mid(0, 5))
    for (const QString& n : names.mid(0, 5)) probes.push_back(TProbe{k, n, false, false, QString()});
  return probes;
}

bool SameName(const QString& a, const QString& b) { return SameTextIgnoringCase(a.toStdString(), b.toStdString()); }

void Read(TProbe& probe, const QString& path) {
  std::string value;
  probe.Found = ReadRegistryString(probe.Key.toStdString(), probe.Name.toStdString(), value, path.toStdString());
  probe.Value = QString::fromStdString(value);
  probe.KeyExists = probe.Found || RegistryKeyExists(probe.Key.toStdString(), path.toStdString());
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> fields = SplitFields(InputBytes(data, size), 4);
  const QString key = QString::fromUtf8(fields[0]);
  const QString name = QString::fromUtf8(fields[1]);
  const QString value = QString::fromUtf8(fields[2]);
  const QByteArray& hive = fields[3];
  const QString path = HivePath();

  QFile::remove(path);
  if (!hive.isEmpty()) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(hive) == hive.size());
  }

  // Probed in the hive's own encoding, so that UTF-16 files give real probes too.
  const auto encoding = QStringConverter::encodingForData(hive);
  const QString hiveText = QStringDecoder(encoding.value_or(QStringConverter::Utf8)).decode(hive);
  std::vector<TProbe> before = ProbesOf(hiveText, key, name);
  for (TProbe& probe : before) Read(probe, path);

  if (!WriteRegistryString(key.toStdString(), name.toStdString(), value.toStdString(), path.toStdString())) {
    // Refused only for a file that is no hive, or a text the format cannot hold.
    const QLatin1Char lineBreak('\n');
    FUZZ_CHECK(!hive.isEmpty() || key.contains(lineBreak) || name.contains(lineBreak) || value.contains(lineBreak));
    FUZZ_CHECK(hive.isEmpty() ? !QFile::exists(path) : Contents(path) == hive);
    return 0;
  }

  std::string readBack;
  FUZZ_CHECK(ReadRegistryString(key.toStdString(), name.toStdString(), readBack, path.toStdString()));
  FUZZ_CHECK(readBack == value.toStdString());
  FUZZ_CHECK(RegistryKeyExists(key.toStdString(), path.toStdString()));
  for (const TProbe& old : before) {
    const bool written = SameName(old.Key, key) && SameName(old.Name, name);
    if (written) continue;
    TProbe now{old.Key, old.Name, false, false, QString()};
    Read(now, path);
    FUZZ_CHECK(now.KeyExists == old.KeyExists || SameName(now.Key, key));
    FUZZ_CHECK(now.Found == old.Found);
    FUZZ_CHECK(now.Value == old.Value);
  }
  return 0;
}
