#include "diagnostics/uMachineToken.h"

#include "diagnostics/uLog.h"
#include "platform/Crypto.h"
#include "platform/MachineIdentity.h"
#include "platform/Text.h"

namespace {

// Keys the derivation to this application: the same machine gives other
// programs, and anyone holding our token, nothing to match against its id.
constexpr char kApplicationKey[] = "a80561f79d76c560c645e5b09898255c:tillwright-setup-client";

std::string FallbackSeed() { return "host:" + HostName() + ":" + GetSystemVolumeSerial(); }

}  // namespace

std::string MachineClientTokenFor(const std::string& AMachineId) {
  const std::string id = TrimText(AMachineId);
  const std::string seed = id.empty() ? FallbackSeed() : "machine-id:" + id;
  return HexLower(HmacSha256(kApplicationKey, seed).substr(0, 16));
}

std::string GetMachineClientToken() { return MachineClientTokenFor(ReadMachineId()); }
