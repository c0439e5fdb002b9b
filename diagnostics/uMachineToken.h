// The per-machine analytics client id: stable for this machine, derived one-way
// and app-specifically from the machine's id (never the raw id itself).
#pragma once

#include <string>

// 32 lower-case hexadecimal digits.
std::string GetMachineClientToken();

// The token for the given machine id text (surrounding blanks ignored); a blank
// id falls back to this host's name and its system volume serial.
std::string MachineClientTokenFor(const std::string& AMachineId);
