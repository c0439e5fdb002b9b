/*
 * Translates libcurl result codes into WinInet error numbers with one switch, taking the numbers
 * from WinInetError or from the constants below. Several libcurl codes may share one number, so
 * there is no way back from it. Success is 0, and osErrno matters only where sending or receiving
 * failed.
 */
#include "transfer/curl/uCurlErrorMap.h"

#include <cerrno>

#include "transfer/uWinInetUtils.h"

namespace {
constexpr std::int32_t kNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY
constexpr std::int32_t kInternalError = 12004;
constexpr std::int32_t kUnrecognizedScheme = 12006;
constexpr std::int32_t kInvalidServerResponse = 12152;
constexpr std::int32_t kRedirectFailed = 12156;
}  // namespace

std::int32_t WinInetCodeForCurl(CURLcode code, long osErrno) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kUnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
      return WinInetError::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return WinInetError::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return WinInetError::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return WinInetError::Timeout;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // With osErrno ECONNRESET the peer reset the connection; any other value, 0 included, reads
      // as an aborted one.
      return osErrno == ECONNRESET ? WinInetError::ConnectionReset : WinInetError::ConnectionAborted;
    // A body that ends before its announced length is a broken transfer,
    // never a complete file.
    case CURLE_PARTIAL_FILE:
      return WinInetError::ConnectionAborted;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return kInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
      return kRedirectFailed;
    case CURLE_BAD_CONTENT_ENCODING:
      return WinInetError::DecodingFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return WinInetError::SecureFailure;
    // libcurl gives this code when a call-back asked it to stop, so it counts as a cancel, not as
    // a network failure.
    case CURLE_ABORTED_BY_CALLBACK:
      return WinInetError::OperationCancelled;
    case CURLE_OUT_OF_MEMORY:
      return kNotEnoughMemory;
    // Codes without a case, including ones a newer libcurl may add, still give a nonzero number
    // and cannot pass for success.
    default:
      return kInternalError;
  }
}
