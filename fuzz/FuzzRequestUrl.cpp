// A request's URL: its split into user, password, host, port and path, and the
// URL handed to the transfer library. The split pieces must join back into the
// URL. The transfer library, reading the built URL back, must find the same
// scheme, host and port the split gave, and path and query escaped so that the
// request line carries no blank, control or non-ASCII byte (up to a "#", which
// opens a fragment in any URL): no text of the URL sends a request elsewhere.
// (A host name may stay non-ASCII: the library turns it into its ASCII form.)
#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "transfer/uRequestTarget.h"
#include "transfer/uWinInetUtils.h"

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

void CheckSplit(const QString& url) {
  QString user, password, host, port, path;
  ParseUrl(url, user, password, host, port, path);
  const qsizetype scheme = url.indexOf(QLatin1String("://"));
  const QString rest = scheme < 0 ? url : url.mid(scheme + 3);

  FUZZ_CHECK(path.isEmpty() || path.startsWith(QLatin1Char('/')));
  FUZZ_CHECK(rest.endsWith(path));
  for (const QString* piece : {&user, &password, &host, &port}) FUZZ_CHECK(!piece->contains(QLatin1Char('/')));
  FUZZ_CHECK(!user.contains(QLatin1Char(':')) && !host.contains(QLatin1Char(':')));
  FUZZ_CHECK(!user.contains(QLatin1Char('@')) && !password.contains(QLatin1Char('@')));

  // What stands before the path is one of the forms the pieces can have come from.
  const QString authority = rest.left(rest.size() - path.size());
  bool joins = false;
  for (const QString& userPart :
       {QString(), user + QLatin1Char('@'), user + QLatin1Char(':') + password + QLatin1Char('@')})
    for (const QString& hostPart : {host, host + QLatin1Char(':') + port})
      joins = joins || authority == userPart + hostPart;
  FUZZ_CHECK(joins);
}

QByteArray EscapedForRequestLine(const QString& text) {
  QByteArray out;
  for (const char ch : text.toUtf8()) {
    const auto byte = static_cast<unsigned char>(ch);
    out += byte <= 0x20 || byte >= 0x7F
               ? QByteArray("%") + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper()
               : QByteArray(1, ch);
  }
  return out;
}

// The library may write an escape's hex digits in lower case; both mean the same.
std::optional<QByteArray> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  QByteArray value(text);
  curl_free(text);
  for (qsizetype i = value.indexOf('%'); i >= 0 && i + 2 < value.size(); i = value.indexOf('%', i + 1)) {
    value[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i + 1])));
    value[i + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i + 2])));
  }
  return value;
}

void CheckTarget(const QString& url) {
  const TRequestTarget target = MakeRequestTarget(url);
  FUZZ_CHECK(target.Path.startsWith(QLatin1Char('/')));
  FUZZ_CHECK(!target.Secure || target.Port != 0);

  const TCurlUrl built = BuildCurlUrl(target);
  if (built.ErrorCode != 0) {
    FUZZ_CHECK(built.Url.isEmpty());
    return;
  }

  std::unique_ptr<CURLU, UrlDeleter> reread(curl_url());
  // Dot segments are the library's to resolve, as in any URL; the text is compared as built.
  FUZZ_CHECK(curl_url_set(reread.get(), CURLUPART_URL, built.Url.constData(), CURLU_PATH_AS_IS) == CURLUE_OK);
  FUZZ_CHECK(Part(reread.get(), CURLUPART_SCHEME) == QByteArray(target.Secure ? "https" : "http"));
  FUZZ_CHECK(Part(reread.get(), CURLUPART_HOST) == target.Host.toUtf8());
  const int defaultPort = target.Secure ? 443 : 80;
  FUZZ_CHECK(Part(reread.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) ==
             QByteArray::number(target.Port == 0 ? defaultPort : target.Port));
  // Path and query as the request line carries them: escaped, and, as in any
  // URL, a "#" ends them and begins a fragment that is never sent.
  QByteArray sent = EscapedForRequestLine(target.Path);
  const qsizetype hash = sent.indexOf('#');
  const std::optional<QByteArray> fragment = hash < 0 ? std::nullopt : std::optional<QByteArray>(sent.mid(hash + 1));
  if (hash >= 0) sent.truncate(hash);
  const qsizetype query = sent.indexOf('?');
  FUZZ_CHECK(Part(reread.get(), CURLUPART_PATH) == (query < 0 ? sent : sent.left(query)));
  FUZZ_CHECK(Part(reread.get(), CURLUPART_QUERY) ==
             (query < 0 ? std::nullopt : std::optional<QByteArray>(sent.mid(query + 1))));
  FUZZ_CHECK(Part(reread.get(), CURLUPART_FRAGMENT) == fragment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString url = QString::fromUtf8(InputBytes(data, size));
  CheckSplit(url);
  CheckTarget(url);
  return 0;
}
