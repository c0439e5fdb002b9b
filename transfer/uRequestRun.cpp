#include "transfer/uRequestRun.h"

#include <vector>

#include "transfer/uRequestTarget.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetUtils.h"

namespace {

constexpr std::size_t kReadChunk = 16384;

void CancelCheck(const std::atomic<bool>& cancelled) {
  if (cancelled.load()) throw EWinInetException("Request has been cancelled", 0);
}

TTransportTarget TransportTarget(const TRunRequest& request) {
  const TRequestTarget target = MakeRequestTarget(request.Url);
  TTransportTarget result;
  result.Secure = target.Secure;
  result.User = target.User;
  result.Password = target.Password;
  result.Host = target.Host;
  result.Port = target.Port;
  result.Path = target.Path;
  result.IsPost = request.IsPost;
  return result;
}

// The handles go when the run ends, by success, failure or cancel alike.
struct TCloseAtEnd {
  IHttpRun& Run;
  ~TCloseAtEnd() { Run.Close(); }
};

}  // namespace

void PerformRun(IHttpRun& ARun, const TRunRequest& ARequest, const std::atomic<bool>& ACancelled, TStream* AStream,
                const TRunProgress& AProgress, TRunCounters& ACounters, std::string& AOutData) {
  AOutData.clear();
  ACounters = {};
  // The classification of this run's failure must not see an earlier run's.
  SetLastWinInetErrorCode(0);
  const TTransportTarget target = TransportTarget(ARequest);

  TCloseAtEnd closeAtEnd{ARun};
  CancelCheck(ACancelled);
  ARun.Open(target, ARequest.Timeouts);
  CancelCheck(ACancelled);
  ARun.Send(ARequest.Body);
  CancelCheck(ACancelled);

  int status = ARun.StatusCode();
  while (status == 401 || status == 407) {
    CancelCheck(ACancelled);
    if (!ARun.AskCredentials(status)) {
      ACounters.LoginDeclined = true;
      break;
    }
    ARun.Send(ARequest.Body);
    status = ARun.StatusCode();
  }
  if (status != 200) {
    // A status line without a reason phrase must still fail with a text.
    const std::string text = ARun.StatusText();
    throw EWinInetException(text.empty() ? std::to_string(status) : text, 0);
  }

  std::vector<char> buffer(kReadChunk);
  if (AStream) {
    ACounters.TotalSize = ARun.ContentLength();
    for (;;) {
      const std::size_t got = ARun.Read(buffer.data(), buffer.size());
      if (got > 0) AStream->Write(buffer.data(), got);
      ACounters.BytesReaded += static_cast<std::int64_t>(got);
      // The closing empty read reports too, so a listener sees the end.
      if (AProgress) {
        const TProgressValues values = ScaleProgress(ACounters.TotalSize, ACounters.BytesReaded);
        AProgress(values.Total, values.Readed);
      }
      if (got == 0) break;
    }
    return;
  }
  std::string collected;
  for (std::size_t got; (got = ARun.Read(buffer.data(), buffer.size())) > 0;) collected.append(buffer.data(), got);
  AOutData = std::move(collected);
}
