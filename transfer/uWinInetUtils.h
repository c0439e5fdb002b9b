// Pieces a request is built from: URL splitting, the error numbers and texts
// that stand in for WinInet's, the request's failure class and the result
// enumeration. Text is UTF-8; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"

enum class THttpRequestResult : std::uint8_t { hrNone, hrOk, hrNoConnection, hrError };
using enum THttpRequestResult;

// WinInet's numbers for the failures a transfer can meet.
namespace WinInetError {
inline constexpr int Timeout = 12002;             // ERROR_INTERNET_TIMEOUT
inline constexpr int ExtendedError = 12003;       // ERROR_INTERNET_EXTENDED_ERROR
inline constexpr int InvalidUrl = 12005;          // ERROR_INTERNET_INVALID_URL
inline constexpr int NameNotResolved = 12007;     // ERROR_INTERNET_NAME_NOT_RESOLVED
inline constexpr int OperationCancelled = 12017;  // ERROR_INTERNET_OPERATION_CANCELLED
inline constexpr int CannotConnect = 12029;       // ERROR_INTERNET_CANNOT_CONNECT
inline constexpr int ConnectionAborted = 12030;   // ERROR_INTERNET_CONNECTION_ABORTED
inline constexpr int ConnectionReset = 12031;     // ERROR_INTERNET_CONNECTION_RESET
inline constexpr int ForceRetry = 12032;          // ERROR_INTERNET_FORCE_RETRY
inline constexpr int SecureFailure = 12175;       // ERROR_INTERNET_SECURE_FAILURE
inline constexpr int DecodingFailed = 12157;      // ERROR_INTERNET_DECODING_FAILED
}  // namespace WinInetError

class EWinInetException : public Exception {
 public:
  EWinInetException(std::string AErrMsg, std::int32_t AErrCode) : Exception(std::move(AErrMsg)), FErrorCode(AErrCode) {}
  std::int32_t ErrorCode() const { return FErrorCode; }
  std::string ClassName() const override { return "EWinInetException"; }

 private:
  std::int32_t FErrorCode;
};

// Splits at the first separator of each kind: scheme "://", then the path's
// "/", then the credentials' "@", then each part's ":".
void ParseUrl(const std::string& Url, std::string& User, std::string& Password, std::string& Host, std::string& Port,
              std::string& Path);
void SplitAtColon(const std::string& Text, std::string& Left, std::string& Right);

// A response body as text, read in the system's code page (SystemCodePageToUtf8).
std::string AnsiBytesToString(const std::string& Bytes);

// The calling thread's last transfer error number (thread-local, 0 at start).
std::int32_t LastWinInetErrorCode();
void SetLastWinInetErrorCode(std::int32_t code);
// Records code as the thread's last error and, when it is not 0, raises
// EWinInetException with GetWinInetErrorText's message.
void RaiseLastWinInetError(std::int32_t code);
// Our text for the thread's last error number; returns that number.
std::int32_t GetWinInetErrorText(std::string& Text);
// The text for a failure whose number has no text of its own: the request
// takes an empty text for success, so no failure may go without one.
std::string NumberedErrorText(std::int32_t code);
