// Where a co-branding block goes in a setup file, so that the file stays what
// it was: a signed Windows program keeps a valid signature, an unsigned one
// (Windows or Linux) carries the block appended. Pure functions on the bytes
// of the whole file, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace cobrand {

// A file the tool must not stamp; the message says why, for the reseller.
class ESetupImage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSetupKind { UnsignedPe, SignedPe, Elf };

struct TStamped {
  std::string Bytes;   // the whole stamped file
  TSetupKind Kind;     // what the input was
  bool ReplacedBlock;  // the input carried a block, which the new one replaced
};

// The file with ABlock (opening marker, body, closing marker) in place of the
// block it carries, or added where none is: in a signed Windows program inside
// its certificate table, behind the last signature's PKCS#7 data, padded to
// 8 bytes with zeros, the entry's length and the security directory's size
// grown and the checksum computed anew; else behind the image. Raises
// ESetupImage for a file that is neither a Windows nor a Linux program, or
// whose certificate table is malformed or not at its end.
TStamped StampSetupImage(const std::string& AImage, const std::string& ABlock);

// The checksum of a Windows program's optional header, computed over the file
// with the checksum field itself (at AChecksumOffset) taken as zero.
std::uint32_t PeChecksum(const std::string& AImage, std::size_t AChecksumOffset);

// Where a Windows program's checksum field lies; raises ESetupImage for any
// other file.
std::size_t PeChecksumOffset(const std::string& AImage);

}  // namespace cobrand
