/*
 * Turns a request target into one URL text by setting its parts on a libcurl URL handle and
 * reading the whole back. Path and query are split and escaped first, because the handle takes
 * them as separate parts. The first failure that is detected puts its number in ErrorCode and
 * returns with Url empty.
 */
#include "transfer/curl/uCurlUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "transfer/uWinInetUtils.h"

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// A request line cannot carry spaces, control bytes or raw non-ASCII bytes;
// everything else (an existing %XX, a second '?') is passed on as written.
std::string EscapeUnsafe(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // The space (0x20) and DEL (0x7F) are escaped too. A byte 0xE9 becomes %E9: its high half 14
    // picks E, its low half 9 picks 9.
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

TCurlUrl BuildCurlUrl(const TRequestTarget& Target) {
  TCurlUrl result;
  // A control character (NUL above all, which a C string would cut the name
  // at) makes the address malformed, never a shorter host.
  const bool controlInHost = std::any_of(Target.Host.cbegin(), Target.Host.cend(),
                                         [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
  if (Target.Host.empty() || controlInHost) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  UrlPtr url(curl_url());
  if (!url) {
    result.ErrorCode = 8;
    return result;
  }
  const char* scheme = Target.Secure ? "https" : "http";
  const std::size_t query = Target.Path.find('?');
  const bool hasQuery = query != std::string::npos;
  // Only the first '?' splits: "/a b?x=1?y" gives the path /a%20b and the query x=1?y. Without a
  // '?', substr takes the whole text.
  const std::string path = EscapeUnsafe(Target.Path.substr(0, query));
  const std::string queryText = hasQuery ? EscapeUnsafe(Target.Path.substr(query + 1)) : std::string();

  curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0);
  if (curl_url_set(url.get(), CURLUPART_HOST, Target.Host.c_str(), 0) != CURLUE_OK) {
    result.ErrorCode = WinInetError::NameNotResolved;
    return result;
  }
  // Port 0 sets none, which leaves the scheme's default; a negative port or one such as 70000 is
  // refused.
  if (Target.Port > 0 && Target.Port <= 65535) {
    curl_url_set(url.get(), CURLUPART_PORT, std::to_string(Target.Port).c_str(), 0);
  } else if (Target.Port != 0) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  if (curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK ||
      (hasQuery && curl_url_set(url.get(), CURLUPART_QUERY, queryText.c_str(), 0) != CURLUE_OK)) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  result.Url = text;
  // Url holds its own copy by now; the text was allocated by libcurl and has to go back through
  // curl_free.
  curl_free(text);
  return result;
}
