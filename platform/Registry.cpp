#include "platform/Registry.h"

#include <stdio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/TempFiles.h"

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

// One line of a key's section. Values we do not write ourselves (dword, hex,
// comments) are kept as their raw text so a rewrite loses nothing.
struct TEntry {
  QString RawText;
  std::optional<QString> Name;  // set for a parsed value line; "" is the default value "@"
  std::optional<QString> StringValue;
};

struct TSection {
  QString Key;
  std::vector<TEntry> Entries;
};

struct THive {
  bool Utf16 = false;             // read from UTF-16, and written back the same way
  std::vector<QString> Preamble;  // lines before the first section, header excluded
  std::vector<TSection> Sections;

  TSection* Find(const QString& key) {
    for (TSection& s : Sections)
      if (s.Key.compare(key, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
  }
};

QString Escape(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  for (const QChar c : text) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

// Reads a quoted, escaped string starting at pos (on the opening quote);
// leaves pos behind the closing quote. Nothing when it is not closed.
std::optional<QString> ReadQuoted(const QString& line, qsizetype& pos) {
  if (pos >= line.size() || line[pos] != QLatin1Char('"')) return std::nullopt;
  QString out;
  for (++pos; pos < line.size(); ++pos) {
    const QChar c = line[pos];
    if (c == QLatin1Char('"')) {
      ++pos;
      return out;
    }
    if (c == QLatin1Char('\\') && pos + 1 < line.size()) ++pos;
    out += line[pos];
  }
  return std::nullopt;
}

TEntry ParseEntry(const QString& line) {
  TEntry entry{line, std::nullopt, std::nullopt};
  qsizetype pos = 0;
  std::optional<QString> name;
  if (line.startsWith(QLatin1Char('@'))) {
    name = QString();
    pos = 1;
  } else {
    name = ReadQuoted(line, pos);
  }
  if (!name || pos >= line.size() || line[pos] != QLatin1Char('=')) return entry;
  entry.Name = name;
  ++pos;
  qsizetype valuePos = pos;
  if (auto value = ReadQuoted(line, valuePos); value && line.mid(valuePos).trimmed().isEmpty())
    entry.StringValue = value;
  return entry;
}

bool IsUtf16(const QByteArray& bytes) { return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"); }

QString DecodeText(const QByteArray& bytes) {
  // Registry editors save UTF-16 with a byte-order mark; ours writes UTF-8.
  if (IsUtf16(bytes)) {
    auto decoder = QStringDecoder(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

// Nothing when the file is missing or is not a hive.
std::optional<THive> LoadHive(const QString& hivePath) {
  QFile file(hivePath);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  const QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
  THive hive;
  hive.Utf16 = IsUtf16(bytes);
  bool headerSeen = false;
  TSection* current = nullptr;
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (!headerSeen) {
      if (trimmed.isEmpty()) continue;
      if (trimmed != kHeader) return std::nullopt;
      headerSeen = true;
      continue;
    }
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      hive.Sections.push_back(TSection{trimmed.mid(1, trimmed.size() - 2), {}});
      current = &hive.Sections.back();
    } else if (current) {
      current->Entries.push_back(ParseEntry(line));
    } else {
      hive.Preamble.push_back(line);
    }
  }
  if (!headerSeen) return std::nullopt;
  return hive;
}

QByteArray Serialize(const THive& hive) {
  QString text = kHeader + QLatin1Char('\n');
  for (const QString& line : hive.Preamble) text += line + QLatin1Char('\n');
  for (const TSection& section : hive.Sections) {
    // Sections are separated by one blank line, as the editors write them.
    while (text.endsWith(QLatin1String("\n\n"))) text.chop(1);
    text += QStringLiteral("\n[") + section.Key + QStringLiteral("]\n");
    for (const TEntry& e : section.Entries) text += e.RawText + QLatin1Char('\n');
  }
  if (!hive.Utf16) return text.toUtf8();
  // UTF-8 cannot carry an unpaired surrogate, which a value of an editor's
  // UTF-16 file may hold: that file keeps its encoding, unit for unit.
  QByteArray bytes("\xFF\xFE", 2);
  bytes.reserve(2 + text.size() * 2);
  for (const QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

const TEntry* FindValue(const TSection& section, const QString& valueName) {
  for (const TEntry& e : section.Entries)
    if (e.Name && e.Name->compare(valueName, Qt::CaseInsensitive) == 0) return &e;
  return nullptr;
}

bool ReplaceFile(const QString& path, const QByteArray& content) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  QString temp;
  try {
    temp = CreateUniqueTempFile(QStringLiteral(".registry-"), QStringLiteral(".tmp"), info.absolutePath());
  } catch (const std::exception&) {
    return false;
  }
  QFile out(temp);
  const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(content) == content.size() &&
                       out.flush() && ::fsync(out.handle()) == 0;
  out.close();
  if (!written || ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
    DeleteFileIfExists(temp);
    return false;
  }
  return true;
}

}  // namespace

QString RegistryFilePath() {
  if (const char* file = std::getenv("MI_REGISTRY_FILE"); file && *file) return QFile::decodeName(file);
  QString base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    base = QFile::decodeName(data);
  } else {
    const char* home = std::getenv("HOME");
    base = QFile::decodeName(home && *home ? home : "/") + QStringLiteral("/.local/share");
  }
  return base + QStringLiteral("/corvane/registry.reg");
}

bool ReadRegistryString(const QString& keyPath, const QString& valueName, QString& value, const QString& hivePath) {
  auto hive = LoadHive(hivePath);
  if (!hive) return false;
  const TSection* section = hive->Find(keyPath);
  if (!section) return false;
  const TEntry* entry = FindValue(*section, valueName);
  if (!entry || !entry->StringValue) return false;
  value = *entry->StringValue;
  return true;
}

bool RegistryKeyExists(const QString& keyPath, const QString& hivePath) {
  auto hive = LoadHive(hivePath);
  return hive && hive->Find(keyPath);
}

bool WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value,
                         const QString& hivePath) {
  // The format holds one value to a line and has no escape for a line break: a
  // text holding one would not read back, and could forge lines of other keys.
  for (const QString* text : {&keyPath, &valueName, &value})
    if (text->contains(QLatin1Char('\n'))) return false;
  THive hive;
  if (QFileInfo::exists(hivePath)) {
    auto loaded = LoadHive(hivePath);
    // A file that is no hive is not ours to overwrite.
    if (!loaded) return false;
    hive = std::move(*loaded);
  }
  TSection* section = hive.Find(keyPath);
  if (!section) {
    hive.Sections.push_back(TSection{keyPath, {}});
    section = &hive.Sections.back();
  }
  const QString nameText =
      valueName.isEmpty() ? QStringLiteral("@") : QLatin1Char('"') + Escape(valueName) + QLatin1Char('"');
  TEntry entry{nameText + QStringLiteral("=\"") + Escape(value) + QLatin1Char('"'), valueName, value};
  auto& entries = section->Entries;
  // Blank lines at the end of a section belong between sections, not among its values.
  auto insertAt = entries.end();
  while (insertAt != entries.begin() && std::prev(insertAt)->RawText.trimmed().isEmpty()) --insertAt;
  bool replaced = false;
  for (TEntry& e : entries) {
    if (e.Name && e.Name->compare(valueName, Qt::CaseInsensitive) == 0) {
      e = entry;
      replaced = true;
      break;
    }
  }
  if (!replaced) entries.insert(insertAt, entry);
  return ReplaceFile(hivePath, Serialize(hive));
}
