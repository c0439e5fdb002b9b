// Text helpers of the core, on UTF-8 in std::string. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The trimming the wizard's texts follow: blanks and control characters (every
// code point up to U+0020) off both ends, nothing else. In UTF-8 those are
// single bytes that no longer character contains, so bytes can be compared.
std::string TrimText(std::string_view AText);
bool IsBlankText(std::string_view AText);

// The value (0..63) of a character of the standard Base64 alphabet, -1 for
// any other character.
int Base64Sextet(char AChar);

// AValue in upper-case hexadecimal, at least ADigits long (zeros in front).
std::string IntToHex(std::uint64_t AValue, int ADigits = 1);

// The character at APos of UTF-8 text, moving APos behind it. A malformed
// sequence gives U+FFFD and is skipped by its longest start that could still
// have become a character, as the Unicode standard recommends.
char32_t NextUtf8Char(std::string_view AText, std::size_t& APos);
// Appends ACode in UTF-8 (a surrogate code too, as its three bytes).
void AppendUtf8(std::string& AText, char32_t ACode);

// Bytes in the system's code page as UTF-8 text: Windows' ANSI code page; on
// Linux the locale's encoding, which is UTF-8, so there only malformed
// sequences change (each into U+FFFD). The result is always well-formed.
// Implemented once per edition.
std::string SystemCodePageToUtf8(std::string_view ABytes);
