// Opening an address in the user's default browser: only http and https
// addresses are opened; anything else (file:, a local path, other schemes) is not.
#pragma once

#include <QString>

bool IsWebAddress(const QString& address);
// False when refused or when no browser could be asked.
bool OpenWebAddress(const QString& address);
