#include "diagnostics/uLog.h"

std::string FileVersionText(const std::optional<TFileVersion>& AVersion, bool ABuild) {
  if (!AVersion) return {};
  const std::string head =
      std::to_string(AVersion->Major) + "." + std::to_string(AVersion->Minor) + "." + std::to_string(AVersion->Release);
  if (ABuild) return head + " (" + "Build" + ": " + std::to_string(AVersion->Build) + ")";
  return head + "." + std::to_string(AVersion->Build);
}
