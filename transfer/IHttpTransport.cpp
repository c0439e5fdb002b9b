#include "transfer/IHttpTransport.h"

#include <atomic>

#include "transfer/uWinInetUtils.h"

namespace {

// Installed once at start-up (or by a test) and read from every request thread.
std::atomic<IHttpTransport*> gTransport{nullptr};

}  // namespace

void RaiseWinInetError(std::int32_t ACode, const std::string& AText) {
  SetLastWinInetErrorCode(ACode);
  throw EWinInetException(AText.empty() ? NumberedErrorText(ACode) : AText, ACode);
}

IHttpTransport& HttpTransport() {
  IHttpTransport* transport = gTransport.load();
  if (!transport) throw EInvalidOperation("No HTTP transport is installed");
  return *transport;
}

IHttpTransport* SetHttpTransport(IHttpTransport* ATransport) { return gTransport.exchange(ATransport); }
