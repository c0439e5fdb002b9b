#include "transfer/uTransferRules.h"

#include <algorithm>
#include <limits>

bool EndsAtHeaders(int status, bool hasLocation, bool credentialsHeld) {
  if (status < 200 || status == 200) return false;
  if (status >= 300 && status < 400 && hasLocation) return false;
  if ((status == 401 || status == 407) && credentialsHeld) return false;
  return true;
}

TProgressValues ScaleProgress(std::int64_t total, std::int64_t readed) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (total < 0) return {-1, static_cast<std::int32_t>(std::clamp<std::int64_t>(readed, -1, kMax))};
  int shift = 0;
  while ((total >> shift) > kMax) ++shift;
  return {static_cast<std::int32_t>(total >> shift),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(readed < 0 ? readed : readed >> shift, -1, kMax))};
}

int RetryPauseMs(const TRetryPauses& pauses, int failuresWithoutProgress) {
  const int first = std::max(0, pauses.FirstMs);
  const int most = std::max(first, pauses.MaxMs);
  std::int64_t pause = first;
  for (int i = 1; i < failuresWithoutProgress && pause < most; ++i) pause *= 2;
  return static_cast<int>(std::min<std::int64_t>(pause, most));
}

bool IsRealProgress(std::int64_t received, std::int64_t bestBefore) { return received > bestBefore; }

std::string SignatureAddress(const std::string& packageUrl) {
  // The path begins at the first "/" behind the scheme, where the request
  // splits the address: a "?" or "#" in front of it (in a password, say) opens
  // no query, and without a path the name ".minisig" must not join the host's.
  const std::size_t scheme = packageUrl.find("://");
  const std::size_t path = packageUrl.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return packageUrl + "/.minisig";
  std::size_t end = packageUrl.find_first_of("?#", path);
  if (end == std::string::npos) end = packageUrl.size();
  return packageUrl.substr(0, end) + ".minisig" + packageUrl.substr(end);
}
