// Opening an address in the user's default browser: only http and https
// addresses with a host are opened; anything else (file:, a local path, other
// schemes, malformed text) is not.
#pragma once

#include <string>

// The rule: an absolute http or https URL (scheme in any case) with a
// non-empty host, made only of characters a URL may carry, with well-formed
// escapes. Pure, any thread.
bool IsWebAddress(const std::string& AAddress);
// Hands a web address to the desktop's browser (ShellExecute "open" on
// Windows; the desktop services of the Qt edition on Linux). False when
// refused or when no browser could be asked. UI thread.
bool OpenWebAddress(const std::string& AAddress);
