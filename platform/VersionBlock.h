// The version block of an executable: 52 bytes laid out like the fixed part of
// a Windows version resource (signature 0xFEEF04BD, file version as two 32-bit
// halves, ...). Windows keeps it in the VERSIONINFO resource; the Linux edition
// in an ELF section of its own (".tw_version"). Reading never raises; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::uint32_t kVersionBlockSignature = 0xFEEF04BD;
inline constexpr std::size_t kVersionBlockSize = 52;

struct TFileVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The file version from the block of the named file; nothing when the file
// carries no block, or a short or unsigned one, or cannot be read.
// Implemented once per edition.
std::optional<TFileVersion> ReadFileVersion(const std::string& AFileName);
