// The per-machine analytics client id: stable for this machine, derived one-way
// and app-specifically from the machine's id (never the raw id itself).
#pragma once

#include <QString>

// 32 lower-case hexadecimal digits.
QString GetMachineClientToken();
