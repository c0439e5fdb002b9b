/*
 * Embeds the program's own version block in an ELF section and reads such blocks from executables.
 * ReadFileVersion maps the file, checks its ELF identification and picks FindVersion for 32-bit or
 * 64-bit headers. FindVersion walks the section table, finds the block by section name and splits
 * its two version words into four numbers. Offsets taken from the file are tested through TBytes
 * before use, and a failed test ends in an empty result.
 */
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <string_view>

#include "ProductSettings.h"
#include "platform/VersionBlock.h"
#include "platform/posix/FileDescriptor.h"

namespace {

// Must stay equal to the name in the section attribute of kOwnVersionBlock, or the program's own
// block is not found.
constexpr const char* kVersionSectionName = ".tw_version";

// Thirteen 32-bit fields make the 52 bytes. Their order is part of the format: FindVersion reads
// FileVersionMS at byte 8 and FileVersionLS at byte 12.
struct TFixedFileInfo {
  std::uint32_t Signature;
  std::uint32_t StrucVersion;
  std::uint32_t FileVersionMS;
  std::uint32_t FileVersionLS;
  std::uint32_t ProductVersionMS;
  std::uint32_t ProductVersionLS;
  std::uint32_t FileFlagsMask;
  std::uint32_t FileFlags;
  std::uint32_t FileOS;
  std::uint32_t FileType;
  std::uint32_t FileSubtype;
  std::uint32_t FileDateMS;
  std::uint32_t FileDateLS;
};
static_assert(sizeof(TFixedFileInfo) == kVersionBlockSize);

// Half(2, 5) gives 0x00020005. The masks keep an oversized or negative part from spilling into the
// other half.
constexpr std::uint32_t Half(int high, int low) {
  return (static_cast<std::uint32_t>(high & 0xFFFF) << 16) | static_cast<std::uint32_t>(low & 0xFFFF);
}

constexpr std::uint32_t kVersionMS = Half(ProductSettings::VersionMajor, ProductSettings::VersionMinor);
constexpr std::uint32_t kVersionLS = Half(ProductSettings::VersionPatch, ProductSettings::VersionBuild);

// The program's own version block. This file is linked into every program that
// reads a version, and `used` keeps the otherwise unreferenced object.
[[gnu::used, gnu::section(".tw_version")]] const TFixedFileInfo kOwnVersionBlock = {
    kVersionBlockSignature,
    0x00010000,  // structure version 1.0
    kVersionMS,
    kVersionLS,
    kVersionMS,
    kVersionLS,
    0x3F,  // every defined flag is meaningful
    0,
    0,  // operating system: unknown
    1,  // an application
    0,
    0,
    0,
};

// The file mapped read-only for as long as the object lives.
class TMapping {
 public:
  // Takes over an existing mapping. Copying is forbidden because two owners would unmap it twice.
  TMapping(const void* AData, std::size_t ASize) : FData(AData), FSize(ASize) {}
  ~TMapping() {
    if (FData) ::munmap(const_cast<void*>(FData), FSize);
  }
  TMapping(const TMapping&) = delete;
  TMapping& operator=(const TMapping&) = delete;

 private:
  const void* FData;
  std::size_t FSize;
};

// Bounds-checked view of the mapped file: every offset in it comes from the file.
class TBytes {
 public:
  // Does not own the bytes, so the mapping has to outlive it.
  TBytes(const unsigned char* data, std::size_t size) : FData(data), FSize(size) {}

  // offset + length could wrap round, so the length is compared with what remains. Of 100 bytes,
  // offset 90 allows length 10 but not 11.
  bool Has(std::uint64_t offset, std::uint64_t length) const { return offset <= FSize && length <= FSize - offset; }
  template <typename T>
  bool Read(std::uint64_t offset, T& out) const {
    if (!Has(offset, sizeof(T))) return false;
    // Copied rather than cast, since an offset from the file need not be aligned for T.
    std::memcpy(&out, FData + offset, sizeof(T));
    return true;
  }
  // Unchecked: call Has for the range first.
  const unsigned char* At(std::uint64_t offset) const { return FData + offset; }

 private:
  const unsigned char* FData;
  std::uint64_t FSize;
};

// The header fields needed here, wide enough for both ELF classes.
struct TSection {
  std::uint32_t Name = 0, Type = 0, Link = 0;
  std::uint64_t Offset = 0, Size = 0;
};

template <typename Ehdr, typename Shdr>
std::optional<TFileVersion> FindVersion(const TBytes& file) {
  Ehdr header;
  // Entries larger than Shdr are accepted and stepped over by the file's own entry size. Refusing
  // smaller ones also rules out a division by zero in the lambda below.
  if (!file.Read(0, header) || header.e_shoff == 0 || header.e_shentsize < sizeof(Shdr)) return std::nullopt;

  auto section = [&](std::uint64_t index, TSection& out) {
    Shdr raw;
    // Keeps the offset computed on the next line from wrapping round to a place inside the file.
    if (index > (UINT64_MAX - header.e_shoff) / header.e_shentsize) return false;
    if (!file.Read(header.e_shoff + index * header.e_shentsize, raw)) return false;
    out = {raw.sh_name, raw.sh_type, raw.sh_link, raw.sh_offset, raw.sh_size};
    return true;
  };

  // Past 0xff00 sections the real count and name-table index live in section 0.
  std::uint64_t count = header.e_shnum;
  std::uint64_t namesIndex = header.e_shstrndx;
  // Each value is replaced only when the header holds its marker: 0 for the count, SHN_XINDEX for
  // the index.
  if (count == 0 || namesIndex == SHN_XINDEX) {
    TSection first;
    if (!section(0, first)) return std::nullopt;
    if (count == 0) count = first.Size;
    if (namesIndex == SHN_XINDEX) namesIndex = first.Link;
  }
  TSection names;
  if (namesIndex >= count || !section(namesIndex, names) || !file.Has(names.Offset, names.Size)) return std::nullopt;

  const std::string_view wanted(kVersionSectionName);
  for (std::uint64_t i = 0; i < count; ++i) {
    TSection s;
    if (!section(i, s)) return std::nullopt;
    // The name's 11 characters and its closing zero must fit in the rest of the table: 12 bytes
    // left will do, 11 will not.
    if (s.Name >= names.Size || names.Size - s.Name <= wanted.size()) continue;
    const auto* name = reinterpret_cast<const char*>(file.At(names.Offset + s.Name));
    // The zero test rejects longer names that merely begin the same way, such as ".tw_version2".
    if (std::memcmp(name, wanted.data(), wanted.size()) != 0 || name[wanted.size()] != '\0') continue;

    // A NOBITS section has no bytes in the file. The first section of this name decides: if its
    // block is unusable, the search ends.
    if (s.Type == SHT_NOBITS || s.Size < kVersionBlockSize || !file.Has(s.Offset, kVersionBlockSize))
      return std::nullopt;
    std::uint32_t signature, versionMS, versionLS;
    // These reads cannot fail, as the whole block was checked above.
    file.Read(s.Offset, signature);
    file.Read(s.Offset + 8, versionMS);
    file.Read(s.Offset + 12, versionLS);
    if (signature != kVersionBlockSignature) return std::nullopt;
    return TFileVersion{static_cast<std::uint16_t>(versionMS >> 16), static_cast<std::uint16_t>(versionMS & 0xFFFF),
                        static_cast<std::uint16_t>(versionLS >> 16), static_cast<std::uint16_t>(versionLS & 0xFFFF)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<TFileVersion> ReadFileVersion(const std::string& AFileName) {
  static_assert(std::endian::native == std::endian::little, "the block is read in the host's byte order");
  // Regular files only, opened without blocking: a pipe or a device could
  // block or never end.
  const TFileDescriptor fd(::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  // The minimum size lets the identification bytes be read directly below, and keeps a zero length
  // from mmap, which refuses it.
  struct stat st {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < EI_NIDENT)
    return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  // From here on each return unmaps the file.
  const TMapping mapping(mapped, size);
  const auto* data = static_cast<const unsigned char*>(mapped);
  const TBytes bytes(data, size);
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
