// The text of a hive file as the registry editors write it, and the way the
// registry compares names. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

// A hive file's bytes as UTF-8 text, without a byte-order mark. Editors save
// UTF-16 with a mark (either byte order); ours writes UTF-8. A UTF-16 unit
// that pairs with nothing is kept as the three bytes its code would take in
// UTF-8, so nothing of the file is lost on the way.
std::string DecodeHiveText(std::string_view ABytes);
// Whether the file's bytes are UTF-16 (they begin with a UTF-16 byte-order mark).
bool IsUtf16HiveText(std::string_view ABytes);
// Text decoded by DecodeHiveText back to UTF-16 (little-endian, with the mark),
// unit for unit: an editor's file keeps its encoding when we rewrite it, and a
// unit that pairs with nothing comes back as itself.
std::string EncodeHiveTextUtf16(std::string_view AText);

// Whether two names are equal without regard to case, as Windows compares keys
// and value names: each character compared by its upper-case form.
bool SameTextIgnoringCase(std::string_view A, std::string_view B);
