// What the wizard takes from its command line: install mode, or update mode
// with the package address, the version and the running application's window.
// Argument 0 is the program. A pure function of the arguments (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCommandLine {
  bool UpdateMode = false;
  std::string PackageUrl;         // argument 2
  std::string Version;            // argument 3 as given
  std::string VersionText;        // "v" and the version; empty for none or "unknown"
  std::string WindowText;         // argument 4 as given
  std::int64_t WindowHandle = 0;  // argument 4 as a decimal number; 0 when it is none
};

TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments);

// A decimal integer with an optional sign and nothing else; false when the text
// is no such number or does not fit in 64 bits.
bool ParseDecimal(const std::string& AText, std::int64_t& AValue);
