/*
 * Keeps registry keys and string values in a text file in the registry editors' format. Every
 * operation loads the whole file anew, decodes it and splits it into sections of lines, so no
 * state is held between calls. A read looks up the section, then the value, both without regard to
 * case. A write changes or adds one line in the loaded hive, turns the hive back into text and
 * swaps the new file in by renaming. Lines the parser does not understand travel through as raw
 * text.
 */
#include "platform/posix/RegistryHive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/TempFiles.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/HiveText.h"

namespace {

// LoadHive refuses a file whose first non-blank line differs from this, and Serialize puts it
// back, which is why the header is not kept in the preamble.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// One line of a key's section. Values we do not write ourselves (dword, hex,
// comments) are kept as their raw text so a rewrite loses nothing.
struct TEntry {
  // Serialize writes only this field, so a change to the parsed fields below is lost unless this
  // text is rebuilt with them.
  std::string RawText;
  std::optional<std::string> Name;  // set for a parsed value line; "" is the default value "@"
  // Stays empty for a named value of another kind: "a"=dword:00000001 has a name but no string,
  // and reading it as a string fails.
  std::optional<std::string> StringValue;
};

struct TSection {
  std::string Key;
  std::vector<TEntry> Entries;
};

struct THive {
  bool Utf16 = false;                 // read from UTF-16, and written back the same way
  std::vector<std::string> Preamble;  // lines before the first section, header excluded
  std::vector<TSection> Sections;

  // The first match wins if a key occurs twice. The pointer refers into Sections and is invalid
  // once a section is added.
  TSection* Find(std::string_view AKey) {
    for (TSection& s : Sections)
      if (SameTextIgnoringCase(s.Key, AKey)) return &s;
    return nullptr;
  }
};

std::string_view Trimmed(std::string_view AText) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = AText.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For " ab " first is 1 and the last non-blank is 2, so the length is 2 - 1 + 1 = 2.
  return AText.substr(first, AText.find_last_not_of(kBlanks) - first + 1);
}

// The inverse of ReadQuoted: a\b becomes a\\b, and a quote gets a backslash before it, so neither
// can end the string early.
std::string Escape(std::string_view AText) {
  std::string out;
  out.reserve(AText.size() + 2);
  for (const char c : AText) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Reads a quoted, escaped string starting at APos (on the opening quote);
// leaves APos behind the closing quote. Nothing when it is not closed.
std::optional<std::string> ReadQuoted(std::string_view ALine, std::size_t& APos) {
  if (APos >= ALine.size() || ALine[APos] != '"') return std::nullopt;
  std::string out;
  for (++APos; APos < ALine.size(); ++APos) {
    const char c = ALine[APos];
    if (c == '"') {
      ++APos;
      return out;
    }
    // The character after a backslash is taken literally, so an escaped quote does not close the
    // string. A backslash that ends the line is kept, but the string then counts as unclosed.
    if (c == '\\' && APos + 1 < ALine.size()) ++APos;
    out += ALine[APos];
  }
  return std::nullopt;
}

// Never fails: a line that is no value, such as a comment, comes back with its raw text alone. The
// name must start in the first column and be followed directly by the equals sign.
TEntry ParseEntry(const std::string& ALine) {
  TEntry entry{ALine, std::nullopt, std::nullopt};
  std::size_t pos = 0;
  std::optional<std::string> name;
  if (!ALine.empty() && ALine.front() == '@') {
    name = std::string();
    pos = 1;
  } else {
    name = ReadQuoted(ALine, pos);
  }
  if (!name || pos >= ALine.size() || ALine[pos] != '=') return entry;
  entry.Name = name;
  ++pos;
  std::size_t valuePos = pos;
  // Anything but blanks behind the closing quote means this is not a plain string, and the entry
  // keeps only its name and raw text.
  if (auto value = ReadQuoted(ALine, valuePos); value && Trimmed(std::string_view(ALine).substr(valuePos)).empty())
    entry.StringValue = value;
  return entry;
}

std::optional<std::string> ReadWholeFile(const std::string& APath) {
  // Non-blocking, so a FIFO planted at the name cannot hang the read.
  const TFileDescriptor fd(::open(APath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The part read so far is discarded; parsed as a whole hive, it would lose the rest at the
    // next rewrite.
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Nothing when the file is missing or is not a hive.
std::optional<THive> LoadHive(const std::string& AHivePath) {
  const auto bytes = ReadWholeFile(AHivePath);
  if (!bytes) return std::nullopt;
  const std::string text = DecodeHiveText(*bytes);
  THive hive;
  hive.Utf16 = IsUtf16HiveText(*bytes);
  bool headerSeen = false;
  TSection* current = nullptr;
  for (std::size_t start = 0; start <= text.size();) {
    const auto end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view trimmed = Trimmed(line);
    if (!headerSeen) {
      if (trimmed.empty()) continue;
      if (trimmed != kHeader) return std::nullopt;
      headerSeen = true;
      continue;
    }
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
      hive.Sections.push_back(TSection{std::string(trimmed.substr(1, trimmed.size() - 2)), {}});
      // Taken anew after each push_back, which may move the sections and leave the old pointer
      // dangling.
      current = &hive.Sections.back();
    } else if (current) {
      // The untrimmed line is stored, so its indentation survives a rewrite.
      current->Entries.push_back(ParseEntry(line));
    } else {
      hive.Preamble.push_back(line);
    }
  }
  if (!headerSeen) return std::nullopt;
  return hive;
}

std::string Serialize(const THive& AHive) {
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& line : AHive.Preamble) text += line + "\n";
  for (const TSection& section : AHive.Sections) {
    // Sections are separated by one blank line, as the editors write them.
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0) text.pop_back();
    text += "\n[" + section.Key + "]\n";
    for (const TEntry& e : section.Entries) text += e.RawText + "\n";
  }
  return AHive.Utf16 ? EncodeHiveTextUtf16(text) : text;
}

const TEntry* FindValue(const TSection& ASection, std::string_view AValueName) {
  for (const TEntry& e : ASection.Entries)
    if (e.Name && SameTextIgnoringCase(*e.Name, AValueName)) return &e;
  return nullptr;
}

// Creates missing parents first: for /a/b/c with only /a present, it recurses to /a/b, creates
// that, then c. An existing path that is not a folder gives false.
bool MakeFolders(const std::string& AFolder) {
  struct stat st {};
  if (AFolder.empty() || ::stat(AFolder.c_str(), &st) == 0) return !AFolder.empty() && S_ISDIR(st.st_mode);
  const auto slash = AFolder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(AFolder.substr(0, slash))) return false;
  // EEXIST counts as success, since another process may create the folder between the stat and
  // this call.
  return ::mkdir(AFolder.c_str(), 0777) == 0 || errno == EEXIST;
}

// "/x" gives "/", and a bare "x" gives the current folder.
std::string FolderOf(const std::string& APath) {
  const auto slash = APath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : APath.substr(0, slash);
}

bool WriteAll(int AFd, const std::string& ABytes) {
  for (std::size_t done = 0; done < ABytes.size();) {
    const ssize_t put = ::write(AFd, ABytes.data() + done, ABytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// The content goes to a temporary file in the target's own folder, because rename cannot cross
// file systems. Until the rename the old file stays whole, so a reader sees either the old or the
// new content.
bool ReplaceFile(const std::string& APath, const std::string& AContent) {
  const std::string folder = FolderOf(APath);
  if (!MakeFolders(folder)) return false;
  std::string temp;
  try {
    temp = CreateUniqueTempFile(".registry-", ".tmp", folder);
  } catch (const std::exception&) {
    return false;
  }
  bool written;
  {
    const TFileDescriptor out(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    // Synced before the rename, so that the name does not come to point at data still missing from
    // the disk after a crash.
    written = out.Get() >= 0 && WriteAll(out.Get(), AContent) && ::fsync(out.Get()) == 0;
  }
  if (!written || ::rename(temp.c_str(), APath.c_str()) != 0) {
    DeleteFileIfExists(temp);
    return false;
  }
  return true;
}

bool PathExists(const std::string& APath) {
  struct stat st {};
  return ::stat(APath.c_str(), &st) == 0;
}

}  // namespace

// An explicit file wins over the data folder, and that over the home folder. A relative
// XDG_DATA_HOME is ignored, as it would depend on the current folder.
std::string RegistryFilePath() {
  if (const char* file = std::getenv("MI_REGISTRY_FILE"); file && *file) return file;
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : "/") + "/.local/share";
  }
  return base + "/corvane/registry.reg";
}

// AValue is set only on success, so a caller can preset a default.
bool ReadRegistryString(const std::string& AKeyPath, const std::string& AValueName, std::string& AValue,
                        const std::string& AHivePath) {
  auto hive = LoadHive(AHivePath);
  if (!hive) return false;
  const TSection* section = hive->Find(AKeyPath);
  if (!section) return false;
  const TEntry* entry = FindValue(*section, AValueName);
  if (!entry || !entry->StringValue) return false;
  AValue = *entry->StringValue;
  return true;
}

bool RegistryKeyExists(const std::string& AKeyPath, const std::string& AHivePath) {
  auto hive = LoadHive(AHivePath);
  return hive && hive->Find(AKeyPath);
}

bool WriteRegistryString(const std::string& AKeyPath, const std::string& AValueName, const std::string& AValue,
                         const std::string& AHivePath) {
  // The format holds one value to a line and has no escape for a line break: a
  // text holding one would not read back, and could forge lines of other keys.
  for (const std::string* text : {&AKeyPath, &AValueName, &AValue})
    if (text->find('\n') != std::string::npos) return false;
  // Used as it is when no file exists yet, so a new hive is written as UTF-8.
  THive hive;
  if (PathExists(AHivePath)) {
    auto loaded = LoadHive(AHivePath);
    // A file that is no hive is not ours to overwrite.
    if (!loaded) return false;
    hive = std::move(*loaded);
  }
  TSection* section = hive.Find(AKeyPath);
  if (!section) {
    hive.Sections.push_back(TSection{AKeyPath, {}});
    section = &hive.Sections.back();
  }
  const std::string nameText = AValueName.empty() ? "@" : "\"" + Escape(AValueName) + "\"";
  TEntry entry{nameText + "=\"" + Escape(AValue) + "\"", AValueName, AValue};
  auto& entries = section->Entries;
  // Blank lines at the end of a section belong between sections, not among its values.
  auto insertAt = entries.end();
  while (insertAt != entries.begin() && Trimmed(std::prev(insertAt)->RawText).empty()) --insertAt;
  bool replaced = false;
  for (TEntry& e : entries) {
    if (e.Name && SameTextIgnoringCase(*e.Name, AValueName)) {
      // Replaced in place, so the value keeps its position, while its name takes the spelling of
      // this call.
      e = entry;
      replaced = true;
      break;
    }
  }
  // The position found above is still valid here, since nothing has been inserted or removed
  // since.
  if (!replaced) entries.insert(insertAt, entry);
  return ReplaceFile(AHivePath, Serialize(hive));
}

// The path is worked out on each call, so a change to the environment takes effect at once.
bool ReadRegistryString(const std::string& AKeyPath, const std::string& AValueName, std::string& AValue) {
  return ReadRegistryString(AKeyPath, AValueName, AValue, RegistryFilePath());
}

bool RegistryKeyExists(const std::string& AKeyPath) { return RegistryKeyExists(AKeyPath, RegistryFilePath()); }

bool WriteRegistryString(const std::string& AKeyPath, const std::string& AValueName, const std::string& AValue) {
  return WriteRegistryString(AKeyPath, AValueName, AValue, RegistryFilePath());
}
