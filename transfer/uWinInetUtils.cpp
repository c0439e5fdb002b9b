/*
 * Splits request URLs into their parts and turns transfer error numbers into messages and
 * exceptions. The URL half is plain string cutting with no shared state. The error half revolves
 * around one thread-local number: the setter and the raising function write it, and the text
 * lookup reads it back, so a code has to be recorded on a thread before its text is asked for
 * there.
 */
#include "transfer/uWinInetUtils.h"

#include <string_view>

#include "platform/Text.h"

namespace {

// Per thread: a worker's failure must never change how another thread's
// failure is classified.
thread_local std::int32_t tLastWinInetErrorCode = 0;

// Our own wording for the numbers a transfer can end with. Texts carry no
// trailing period; GetWinInetErrorText trims one anyway.
std::string_view TextForCode(std::int32_t code) {
  switch (code) {
    case 8:
      return "Not enough memory to complete the operation";
    case WinInetError::Timeout:
      return "The operation timed out";
    case WinInetError::ExtendedError:
      return "The server returned extended information";
    case 12004:
      return "An internal error occurred in the transfer";
    case WinInetError::InvalidUrl:
      return "The URL is invalid";
    case 12006:
      return "The URL does not use a recognized protocol";
    case WinInetError::NameNotResolved:
      return "The server name or address could not be resolved";
    case WinInetError::OperationCancelled:
      return "The operation was cancelled";
    case WinInetError::CannotConnect:
      return "A connection with the server could not be established";
    case WinInetError::ConnectionAborted:
      return "The connection with the server was terminated abnormally";
    case WinInetError::ConnectionReset:
      return "The connection with the server was reset";
    case 12152:
      return "The server returned an invalid or unrecognized response";
    case 12156:
      return "The request was redirected too many times";
    case WinInetError::DecodingFailed:
      return "The content of the response could not be decoded";
    case WinInetError::SecureFailure:
      return "The secure connection to the server could not be verified";
    default:
      // An empty view means "no text of our own"; GetWinInetErrorText then falls back to the
      // number for a code other than 0.
      return {};
  }
}

// Blanks and periods are single bytes that no longer UTF-8 character contains.
std::string TrimTrailing(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (static_cast<unsigned char>(text[end - 1]) <= 0x20 || text[end - 1] == '.')) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

// Only the first colon separates, so "a:b:c" gives "a" and "b:c". Without a colon everything goes
// to Left, and Right is cleared so that no old value survives.
void SplitAtColon(const std::string& Text, std::string& Left, std::string& Right) {
  const std::size_t colon = Text.find(':');
  if (colon == std::string::npos) {
    Left = Text;
    Right.clear();
    return;
  }
  Left = Text.substr(0, colon);
  Right = Text.substr(colon + 1);
}

void ParseUrl(const std::string& Url, std::string& User, std::string& Password, std::string& Host, std::string& Port,
              std::string& Path) {
  std::string rest = Url;
  if (const std::size_t scheme = rest.find("://"); scheme != std::string::npos) rest.erase(0, scheme + 3);

  // The path is cut off before the search for "@", so an "@" inside it is not taken for the end of
  // the credentials. Path keeps its leading slash.
  if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
    Path = rest.substr(slash);
    rest.resize(slash);
  } else {
    Path.clear();
  }

  if (const std::size_t at = rest.find('@'); at != std::string::npos) {
    SplitAtColon(rest.substr(0, at), User, Password);
    SplitAtColon(rest.substr(at + 1), Host, Port);
  } else {
    User.clear();
    Password.clear();
    SplitAtColon(rest, Host, Port);
  }
}

std::string AnsiBytesToString(const std::string& Bytes) {
  return Bytes.empty() ? std::string() : SystemCodePageToUtf8(Bytes);
}

std::int32_t LastWinInetErrorCode() { return tLastWinInetErrorCode; }

void SetLastWinInetErrorCode(std::int32_t code) { tLastWinInetErrorCode = code; }

void RaiseLastWinInetError(std::int32_t code) {
  // Stored before the text is fetched, because GetWinInetErrorText takes no code and reads this
  // variable. A code of 0 thus also wipes an earlier failure.
  tLastWinInetErrorCode = code;
  if (code == 0) return;
  std::string text;
  GetWinInetErrorText(text);
  throw EWinInetException(std::move(text), code);
}

std::int32_t GetWinInetErrorText(std::string& Text) {
  const std::int32_t code = tLastWinInetErrorCode;
  Text = TrimTrailing(TextForCode(code));
  // Code 0 keeps its empty text. ForceRetry, for example, has no case in TextForCode and becomes
  // "Transfer error 12032".
  if (Text.empty() && code != 0) Text = NumberedErrorText(code);
  return code;
}

std::string NumberedErrorText(std::int32_t code) { return "Transfer error " + std::to_string(code); }
