#include "platform/MachineIdentity.h"

#include <unistd.h>

#include <fstream>

#include "platform/Text.h"

namespace {

std::string ReadFirstLine(const char* APath) {
  std::ifstream file(APath);
  std::string line;
  if (!file || !std::getline(file, line)) return {};
  // A machine id is 33 bytes; anything far longer is not one.
  if (line.size() > 256) line.resize(256);
  return TrimText(line);
}

}  // namespace

std::string ReadMachineId() {
  std::string id = ReadFirstLine("/etc/machine-id");
  // Older systems keep the id only where D-Bus put it.
  if (id.empty()) id = ReadFirstLine("/var/lib/dbus/machine-id");
  return id;
}

std::string HostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return host;
}
