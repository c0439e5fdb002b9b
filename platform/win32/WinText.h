// Text at the Win32 boundary: the core holds UTF-8, the wide calls take UTF-16.
// Both conversions keep every character of valid input, embedded NULs too,
// and never fail on bad input: a malformed UTF-8 sequence or a lone surrogate
// becomes U+FFFD, as the system's own conversion does. A text longer than the
// calls can count (2^31 - 1 units) raises std::length_error. Any thread.
#pragma once

#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view AText);
std::string WideToUtf8(std::wstring_view AText);
