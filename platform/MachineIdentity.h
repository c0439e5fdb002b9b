// What identifies this machine, as the system records it. Implemented once per
// edition; never raises, any thread.
#pragma once

#include <string>

// The machine's stable id (Linux: /etc/machine-id, else D-Bus's copy;
// Windows: the MachineGuid of the cryptography key), surrounding blanks
// removed; empty when the system keeps none.
std::string ReadMachineId();
// The machine's network name; empty when it cannot be read.
std::string HostName();
