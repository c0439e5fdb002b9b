// Writes small ELF files with chosen sections, so version blocks of any content
// can be read back without building a program around each one.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

using TSectionList = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// The file is laid out as header, section bytes, name table, then section headers. The ELF header
// is filled in last because e_shoff is known only once the body is complete. Each sh_offset is the
// header size plus the body length before the bytes are appended: with a 64-byte header, a first
// section of 10 bytes sits at 64 and the next at 74.
template <typename Ehdr, typename Shdr>
std::string MakeElfOf(unsigned char elfClass, const TSectionList& sections) {
  // Offset 0 must hold an empty name, since the null section's sh_name is zero.
  std::string names(1, '\0');
  std::vector<Shdr> headers(1);  // the null section
  std::string body;
  const std::size_t dataStart = sizeof(Ehdr);
  auto add = [&](const std::string& name, const std::string& bytes, std::uint32_t type) {
    Shdr h{};
    // Taken before the name is appended, so it points at the first character: the first section
    // gets 1, and after ".text" and its terminator the next gets 7.
    h.sh_name = static_cast<std::uint32_t>(names.size());
    names += name + '\0';
    h.sh_type = type;
    h.sh_offset = dataStart + body.size();
    h.sh_size = bytes.size();
    h.sh_addralign = 1;
    body += bytes;
    headers.push_back(h);
  };
  for (const auto& [name, bytes] : sections) add(name, bytes, SHT_PROGBITS);
  const std::string strtabName = ".shstrtab";
  names += strtabName + '\0';
  Shdr strtab{};
  // The name is already in the table, so its start is counted back from the end: with no other
  // sections, 11 - 9 - 1 = 1. It has to be added before sh_size is taken.
  strtab.sh_name = static_cast<std::uint32_t>(names.size() - strtabName.size() - 1);
  strtab.sh_type = SHT_STRTAB;
  strtab.sh_offset = dataStart + body.size();
  strtab.sh_size = names.size();
  body += names;
  headers.push_back(strtab);

  Ehdr e{};
  std::memcpy(e.e_ident, ELFMAG, SELFMAG);
  e.e_ident[EI_CLASS] = elfClass;
  e.e_ident[EI_DATA] = ELFDATA2LSB;
  e.e_ident[EI_VERSION] = EV_CURRENT;
  e.e_type = ET_EXEC;
  e.e_version = EV_CURRENT;
  e.e_ehsize = sizeof(Ehdr);
  e.e_shoff = dataStart + body.size();
  e.e_shentsize = sizeof(Shdr);
  e.e_shnum = static_cast<std::uint16_t>(headers.size());
  e.e_shstrndx = static_cast<std::uint16_t>(headers.size() - 1);

  std::string file(reinterpret_cast<const char*>(&e), sizeof e);
  file += body;
  file.append(reinterpret_cast<const char*>(headers.data()), headers.size() * sizeof(Shdr));
  return file;
}

inline std::string MakeElf(bool is64, const TSectionList& sections) {
  return is64 ? MakeElfOf<Elf64_Ehdr, Elf64_Shdr>(ELFCLASS64, sections)
              : MakeElfOf<Elf32_Ehdr, Elf32_Shdr>(ELFCLASS32, sections);
}

// A fixed version block as the executables carry it: thirteen little-endian
// 32-bit words, the file version in the third and fourth.
inline std::string VersionBlock(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build,
                                std::uint32_t signature = 0xFEEF04BD) {
  const std::uint32_t words[13] = {signature,
                                   0x00010000,
                                   (std::uint32_t(major) << 16) | minor,
                                   (std::uint32_t(release) << 16) | build,
                                   0,
                                   0,
                                   0x3F,
                                   0,
                                   0,
                                   1,
                                   0,
                                   0,
                                   0};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

}  // namespace fixtures
