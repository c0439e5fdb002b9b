/*
 * Composes and splits paths purely as text, without asking the file system.
 */
#include "platform/TempFiles.h"

#include "platform/Text.h"

std::string UniqueTempFileName(const std::string& ADirectory, const std::string& APrefix, std::uint32_t ANumber,
                               const std::string& AExtension) {
  std::string path = ADirectory;
  // An empty directory gets no delimiter, which would turn a relative name into one at the root.
  // "/tmp", "a", 255 and ".x" give "/tmp/aFF.x".
  if (!path.empty() && path.back() != kPathDelimiter && path.back() != '/') path += kPathDelimiter;
  return path + APrefix + IntToHex(ANumber) + AExtension;
}

std::string ExtractFileDir(const std::string& APath) {
  const auto delimiter = APath.find_last_of(std::string{kPathDelimiter} + "/");
  return delimiter == std::string::npos ? std::string() : APath.substr(0, delimiter);
}
