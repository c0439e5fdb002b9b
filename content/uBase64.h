// Base64 text to bytes, forgiving as the co-branding logo needs: a text may be
// wrapped or padded at any width.
#pragma once

#include <string>
#include <string_view>

// The bytes the alphabet's characters (A-Z a-z 0-9 + /) of AText spell, in
// order; every other character, "=" included, is skipped, and bits left over
// at the end are dropped.
std::string DecodeBase64(std::string_view AText);
