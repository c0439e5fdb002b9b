/*
 * Finds the version block in an ELF file by walking its section headers and comparing their names.
 * ReadFileVersion maps the file and checks its identification bytes, then picks the 32- or 64-bit
 * header layout for FindVersion. Offsets and sizes taken from the file are checked against its
 * size before the bytes they point to are read, and a failed check gives no version.
 */
#include "diagnostics/uVersionBlock.h"

#include <elf.h>

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// Bounds-checked view of the mapped file: every offset in it comes from the file.
class TBytes {
 public:
  TBytes(const uchar* data, qint64 size) : FData(data), FSize(static_cast<std::uint64_t>(size)) {}

  // Subtracts instead of adding offset and length, since a sum of two values from the file could
  // wrap round and pass.
  bool Has(std::uint64_t offset, std::uint64_t length) const { return offset <= FSize && length <= FSize - offset; }
  template <typename T>
  bool Read(std::uint64_t offset, T& out) const {
    if (!Has(offset, sizeof(T))) return false;
    std::memcpy(&out, FData + offset, sizeof(T));
    return true;
  }
  const uchar* At(std::uint64_t offset) const { return FData + offset; }

 private:
  const uchar* FData;
  std::uint64_t FSize;
};

struct TSection {
  std::uint32_t Name = 0, Type = 0, Link = 0;
  std::uint64_t Offset = 0, Size = 0;
};

template <typename Ehdr, typename Shdr>
std::optional<TFileVersion> FindVersion(const TBytes& file) {
  Ehdr header;
  // The entry size check also keeps the division in the section lambda from dividing by zero.
  if (!file.Read(0, header) || header.e_shoff == 0 || header.e_shentsize < sizeof(Shdr)) return std::nullopt;

  auto section = [&](std::uint64_t index, TSection& out) {
    Shdr raw;
    // Keeps the header's offset from wrapping past 64 bits to a place inside the file.
    if (index > (UINT64_MAX - header.e_shoff) / header.e_shentsize) return false;
    if (!file.Read(header.e_shoff + index * header.e_shentsize, raw)) return false;
    out = {raw.sh_name, raw.sh_type, raw.sh_link, raw.sh_offset, raw.sh_size};
    return true;
  };

  // Past 0xff00 sections the real count and name-table index live in section 0.
  std::uint64_t count = header.e_shnum;
  std::uint64_t namesIndex = header.e_shstrndx;
  if (count == 0 || namesIndex == SHN_XINDEX) {
    TSection first;
    if (!section(0, first)) return std::nullopt;
    if (count == 0) count = first.Size;
    if (namesIndex == SHN_XINDEX) namesIndex = first.Link;
  }
  TSection names;
  if (namesIndex >= count || !section(namesIndex, names) || !file.Has(names.Offset, names.Size)) return std::nullopt;

  const std::string_view wanted(kVersionSectionName);
  // An exaggerated count does no harm: the first header past the file's end stops the walk.
  for (std::uint64_t i = 0; i < count; ++i) {
    TSection s;
    if (!section(i, s)) return std::nullopt;
    // The name and its closing NUL must fit in the table, 12 bytes for the 11 characters of
    // .tw_version; the NUL check below then refuses longer names with the same beginning.
    if (s.Name >= names.Size || names.Size - s.Name <= wanted.size()) continue;
    const auto* name = reinterpret_cast<const char*>(file.At(names.Offset + s.Name));
    if (std::memcmp(name, wanted.data(), wanted.size()) != 0 || name[wanted.size()] != '\0') continue;

    // The first section of this name decides; a bad one ends the search. With 52 bytes proved
    // present, the three reads below cannot fail, so their results are not tested.
    if (s.Type == SHT_NOBITS || s.Size < kVersionBlockSize || !file.Has(s.Offset, kVersionBlockSize))
      return std::nullopt;
    std::uint32_t signature, versionMS, versionLS;
    file.Read(s.Offset, signature);
    file.Read(s.Offset + 8, versionMS);
    file.Read(s.Offset + 12, versionLS);
    if (signature != kVersionBlockSignature) return std::nullopt;
    // The upper half of each word comes first: versionMS 0x00020005 gives Major 2, Minor 5.
    return TFileVersion{static_cast<std::uint16_t>(versionMS >> 16), static_cast<std::uint16_t>(versionMS & 0xFFFF),
                        static_cast<std::uint16_t>(versionLS >> 16), static_cast<std::uint16_t>(versionLS & 0xFFFF)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<TFileVersion> ReadFileVersion(const QString& AFileName) {
  static_assert(std::endian::native == std::endian::little, "the block is read in the host's byte order");
  // Regular files only: opening a pipe or a device could block or never end.
  if (!QFileInfo(AFileName).isFile()) return std::nullopt;
  QFile file(AFileName);
  // The minimum size covers the identification bytes that are read straight from the mapping
  // below.
  if (!file.open(QIODevice::ReadOnly) || file.size() < EI_NIDENT) return std::nullopt;
  // The mapping lasts only as long as the QFile, so the version is returned by value.
  const uchar* data = file.map(0, file.size());
  if (!data) return std::nullopt;
  const TBytes bytes(data, file.size());
  if (std::memcmp(data, ELFMAG, SELFMAG) != 0 || data[EI_DATA] != ELFDATA2LSB) return std::nullopt;
  switch (data[EI_CLASS]) {
    case ELFCLASS32:
      return FindVersion<Elf32_Ehdr, Elf32_Shdr>(bytes);
    case ELFCLASS64:
      return FindVersion<Elf64_Ehdr, Elf64_Shdr>(bytes);
    default:
      return std::nullopt;
  }
}
