#include "tools/cobrand/SetupImage.h"

#include <algorithm>
#include <string_view>

#include "content/uInstallerCobranding.h"
#include "content/uMarkerStarts.h"

namespace cobrand {
namespace {

constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::size_t kSecurityDirectory = 4;
constexpr std::size_t kCertificateHeaderSize = 8;  // dwLength, wRevision, wCertificateType
constexpr std::uint16_t kCertTypePkcsSignedData = 0x0002;
constexpr std::size_t kTableAlignment = 8;

std::uint64_t Read(const std::string& AImage, std::size_t AOffset, std::size_t ACount) {
  std::uint64_t value = 0;
  for (std::size_t i = ACount; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(AImage[AOffset + i]);
  return value;
}

void Write32(std::string& AImage, std::size_t AOffset, std::uint32_t AValue) {
  for (std::size_t i = 0; i < 4; ++i) AImage[AOffset + i] = static_cast<char>((AValue >> (8 * i)) & 0xff);
}

bool Fits(const std::string& AImage, std::uint64_t AOffset, std::uint64_t ACount) {
  return AOffset <= AImage.size() && ACount <= AImage.size() - AOffset;
}

std::size_t AlignUp(std::size_t AValue) { return (AValue + kTableAlignment - 1) / kTableAlignment * kTableAlignment; }

struct TPeLayout {
  std::size_t ChecksumOffset = 0;
  std::size_t SecurityEntry = 0;  // offset of the security directory's address; 0 when the header has none
  std::size_t ImageEnd = 0;       // behind the headers and every section's raw data
};

const char kNotAProgram[] = "is neither a Windows nor a Linux program";

TPeLayout ReadPeLayout(const std::string& AImage) {
  if (!Fits(AImage, 0, 0x40) || AImage.compare(0, 2, "MZ") != 0) throw ESetupImage(kNotAProgram);
  const std::uint64_t peHeader = Read(AImage, 0x3c, 4);
  if (!Fits(AImage, peHeader, 24) || AImage.compare(peHeader, 4, std::string_view("PE\0\0", 4)) != 0)
    throw ESetupImage("is not a Windows program: its PE header is missing or cut off");
  const std::size_t coff = peHeader + 4;
  const std::size_t sections = Read(AImage, coff + 2, 2);
  const std::size_t optionalSize = Read(AImage, coff + 16, 2);
  const std::size_t optional = coff + 20;
  if (!Fits(AImage, optional, optionalSize) || optionalSize < 2)
    throw ESetupImage("is not a Windows program: its optional header is cut off");

  std::size_t directoryCount = 0, directories = 0;
  switch (Read(AImage, optional, 2)) {
    case kPe32Magic:
      directoryCount = 92, directories = 96;
      break;
    case kPe32PlusMagic:
      directoryCount = 108, directories = 112;
      break;
    default:
      throw ESetupImage("is not a Windows program: its optional header has an unknown magic number");
  }
  if (optionalSize < directories) throw ESetupImage("is not a Windows program: its optional header is too short");

  TPeLayout layout;
  layout.ChecksumOffset = optional + 64;
  layout.ImageEnd = Read(AImage, optional + 60, 4);  // SizeOfHeaders
  const std::uint64_t count = Read(AImage, optional + directoryCount, 4);
  if (count > kSecurityDirectory && directories + 8 * (kSecurityDirectory + 1) <= optionalSize)
    layout.SecurityEntry = optional + directories + 8 * kSecurityDirectory;

  const std::size_t table = optional + optionalSize;
  if (!Fits(AImage, table, 40 * sections)) throw ESetupImage("is not a Windows program: its section table is cut off");
  for (std::size_t i = 0; i < sections; ++i) {
    const std::uint64_t rawSize = Read(AImage, table + 40 * i + 16, 4);
    const std::uint64_t rawOffset = Read(AImage, table + 40 * i + 20, 4);
    if (rawSize == 0) continue;
    if (!Fits(AImage, rawOffset, rawSize)) throw ESetupImage("is not a Windows program: a section lies beyond its end");
    layout.ImageEnd = std::max<std::size_t>(layout.ImageEnd, rawOffset + rawSize);
  }
  layout.ImageEnd = std::min(layout.ImageEnd, AImage.size());
  return layout;
}

// Behind the header tables of a Linux program, where nothing of its image lies.
std::size_t ElfImageEnd(const std::string& AImage) {
  const bool wide = AImage[4] == 2;
  if (!Fits(AImage, 0, wide ? 64 : 52)) throw ESetupImage("is not a Linux program: its ELF header is cut off");
  const std::uint64_t programTable = wide ? Read(AImage, 0x20, 8) : Read(AImage, 0x1c, 4);
  const std::uint64_t sectionTable = wide ? Read(AImage, 0x28, 8) : Read(AImage, 0x20, 4);
  const std::size_t at = wide ? 0x36 : 0x2a;
  const std::uint64_t programSize = Read(AImage, at, 2) * Read(AImage, at + 2, 2);
  const std::uint64_t sectionSize = Read(AImage, at + 4, 2) * Read(AImage, at + 6, 2);
  if (!Fits(AImage, programTable, programSize) || !Fits(AImage, sectionTable, sectionSize))
    throw ESetupImage("is not a Linux program: its header tables lie beyond its end");
  return std::max(programTable + programSize, sectionTable + sectionSize);
}

// The block among AImage's bytes from AFrom on: the last two markers there,
// as the wizard's reader takes them. [first, second) or npos when none is whole.
std::pair<std::size_t, std::size_t> FindBlock(const std::string& AImage, std::size_t AFrom, std::size_t ATo) {
  const std::string marker = CobrandingMarker();
  std::int64_t last = -1, beforeLast = -1;
  NoteMarkerStarts(std::string_view(AImage).substr(AFrom, ATo - AFrom), static_cast<std::int64_t>(AFrom), marker, last,
                   beforeLast);
  if (beforeLast < 0 || static_cast<std::size_t>(beforeLast) + marker.size() > static_cast<std::size_t>(last))
    return {std::string::npos, std::string::npos};
  return {static_cast<std::size_t>(beforeLast), static_cast<std::size_t>(last) + marker.size()};
}

TStamped StampBehindImage(const std::string& AImage, std::size_t AImageEnd, const std::string& ABlock,
                          TSetupKind AKind) {
  const auto [begin, end] = FindBlock(AImage, AImageEnd, AImage.size());
  TStamped stamped{AImage, AKind, begin != std::string::npos};
  if (stamped.ReplacedBlock) {
    stamped.Bytes.resize(begin);
    stamped.Bytes += ABlock;
    // What follows the old block stays, bar the padding an earlier stamp added.
    const std::string_view rest = std::string_view(AImage).substr(end);
    if (rest.size() >= kTableAlignment || rest.find_first_not_of('\0') != std::string_view::npos)
      stamped.Bytes.append(rest);
  } else {
    stamped.Bytes += ABlock;
  }
  // A Windows program ends on 8 bytes: of a file of odd length, signing tools
  // compute another checksum than Windows does, and a later signature would
  // have to pad it anyway. Zeros never start a marker.
  if (AKind == TSetupKind::UnsignedPe) stamped.Bytes.resize(AlignUp(stamped.Bytes.size()), '\0');
  return stamped;
}

// The length of the DER element at AOffset, header included; 0 when it is not
// one definite-length element within ALimit.
std::size_t DerLength(const std::string& AImage, std::size_t AOffset, std::size_t ALimit) {
  if (AOffset + 2 > ALimit || static_cast<unsigned char>(AImage[AOffset]) != 0x30) return 0;
  const auto first = static_cast<unsigned char>(AImage[AOffset + 1]);
  std::size_t header = 2, content = first;
  if (first & 0x80) {
    const std::size_t bytes = first & 0x7f;
    if (bytes == 0 || bytes > 4 || AOffset + 2 + bytes > ALimit) return 0;
    content = 0;  // big-endian, unlike the headers around it
    for (std::size_t i = 0; i < bytes; ++i)
      content = (content << 8) | static_cast<unsigned char>(AImage[AOffset + 2 + i]);
    header += bytes;
  }
  return content <= ALimit - AOffset - header ? header + content : 0;
}

TStamped StampIntoCertificateTable(const std::string& AImage, const TPeLayout& ALayout, const std::string& ABlock) {
  const std::uint64_t tableStart = Read(AImage, ALayout.SecurityEntry, 4);
  const std::uint64_t tableSize = Read(AImage, ALayout.SecurityEntry + 4, 4);
  const char kMalformed[] = "has a malformed certificate table";
  if (tableSize < kCertificateHeaderSize || tableStart % kTableAlignment != 0 || tableStart < ALayout.ImageEnd ||
      !Fits(AImage, tableStart, tableSize))
    throw ESetupImage(kMalformed);
  // Bytes behind the table break the signature, and a block written inside
  // the table would no longer be the last thing in the file.
  if (tableStart + tableSize != AImage.size())
    throw ESetupImage("has data behind its certificate table; stamp the setup as it was signed");

  const std::size_t tableEnd = AImage.size();
  std::size_t entry = tableStart, lastEntry = 0;
  while (entry < tableEnd) {
    if (entry + kCertificateHeaderSize > tableEnd) throw ESetupImage(kMalformed);
    const std::uint64_t length = Read(AImage, entry, 4);
    if (length < kCertificateHeaderSize || length > tableEnd - entry) throw ESetupImage(kMalformed);
    lastEntry = entry;
    entry = std::min(AlignUp(entry + length), tableEnd);
  }
  const std::size_t lastLength = Read(AImage, lastEntry, 4);
  if (Read(AImage, lastEntry + 6, 2) != kCertTypePkcsSignedData) throw ESetupImage(kMalformed);
  const std::size_t data = lastEntry + kCertificateHeaderSize;
  const std::size_t signature = DerLength(AImage, data, lastEntry + lastLength);
  if (signature == 0) throw ESetupImage(kMalformed);

  // Whatever follows the signature's own data is not signed: padding, or the
  // block of an earlier stamp, which the new one replaces.
  const std::size_t signatureEnd = data + signature;
  const bool replaced = FindBlock(AImage, signatureEnd, tableEnd).first != std::string::npos;
  std::string stamped = AImage.substr(0, signatureEnd);
  stamped += ABlock;
  // Zeros: they can never start a marker, and they are the padding the
  // alignment rules expect.
  stamped.resize(AlignUp(stamped.size()), '\0');

  const std::uint64_t newLength = stamped.size() - lastEntry;
  const std::uint64_t newTableSize = stamped.size() - tableStart;
  if (newTableSize > 0xffffffffu) throw ESetupImage("would get a certificate table beyond 4 GiB");
  Write32(stamped, lastEntry, static_cast<std::uint32_t>(newLength));
  Write32(stamped, ALayout.SecurityEntry + 4, static_cast<std::uint32_t>(newTableSize));
  return {std::move(stamped), TSetupKind::SignedPe, replaced};
}

}  // namespace

std::uint32_t PeChecksum(const std::string& AImage, std::size_t AChecksumOffset) {
  std::uint64_t sum = 0;
  for (std::size_t at = 0; at < AImage.size(); at += 2) {
    if (at == AChecksumOffset || at == AChecksumOffset + 2) continue;
    std::uint32_t word = static_cast<unsigned char>(AImage[at]);
    if (at + 1 < AImage.size()) word |= static_cast<std::uint32_t>(static_cast<unsigned char>(AImage[at + 1])) << 8;
    sum += word;
    sum = (sum & 0xffff) + (sum >> 16);
  }
  sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + AImage.size());
}

std::size_t PeChecksumOffset(const std::string& AImage) { return ReadPeLayout(AImage).ChecksumOffset; }

TStamped StampSetupImage(const std::string& AImage, const std::string& ABlock) {
  if (AImage.size() >= 5 && AImage.compare(0, 4,
                                           "\x7f"
                                           "ELF") == 0)
    return StampBehindImage(AImage, ElfImageEnd(AImage), ABlock, TSetupKind::Elf);

  const TPeLayout layout = ReadPeLayout(AImage);
  const bool isSigned = layout.SecurityEntry != 0 &&
                        (Read(AImage, layout.SecurityEntry, 4) != 0 || Read(AImage, layout.SecurityEntry + 4, 4) != 0);
  TStamped stamped = isSigned ? StampIntoCertificateTable(AImage, layout, ABlock)
                              : StampBehindImage(AImage, layout.ImageEnd, ABlock, TSetupKind::UnsignedPe);
  // The header's checksum covers the whole file; Windows checks it for
  // drivers only, but a signing tool and a verifier compare it.
  Write32(stamped.Bytes, layout.ChecksumOffset, PeChecksum(stamped.Bytes, layout.ChecksumOffset));
  return stamped;
}

}  // namespace cobrand
