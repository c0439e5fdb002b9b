// The version block of an executable: 52 bytes laid out like the fixed part of
// a Windows version resource (signature 0xFEEF04BD, file version as two 32-bit
// halves, ...), kept in an ELF section of its own. Reading never raises.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

inline constexpr const char* kVersionSectionName = ".tw_version";
inline constexpr std::uint32_t kVersionBlockSignature = 0xFEEF04BD;
inline constexpr std::size_t kVersionBlockSize = 52;

struct TFileVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The file version from the block of any little-endian ELF file (32- or 64-bit);
// nothing when the file is no such ELF file, has no block, or a short or unsigned one.
std::optional<TFileVersion> ReadFileVersion(const QString& AFileName);
