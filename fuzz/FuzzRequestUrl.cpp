// A request's URL: its split into user, password, host, port and path, and the
// URL handed to the transfer library. The split pieces must join back into the
// URL. The transfer library, reading the built URL back, must find the same
// scheme, host and port the split gave, and path and query escaped so that the
// request line carries no blank, control or non-ASCII byte (up to a "#", which
// opens a fragment in any URL): no text of the URL sends a request elsewhere.
// A built URL it cannot read at all must owe that to a host that is no name.
// (A host name may stay non-ASCII: the library turns it into its ASCII form.)
// The package's signature is asked of the same server, in the same way, with
// ".minisig" added to the path in front of any query or fragment.
#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "transfer/curl/uCurlUrl.h"
#include "transfer/uRequestTarget.h"
#include "transfer/uTransferRules.h"
#include "transfer/uWinInetUtils.h"

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

void CheckSplit(const QString& url) {
  std::string userText, passwordText, hostText, portText, pathText;
  ParseUrl(url.toStdString(), userText, passwordText, hostText, portText, pathText);
  const QString user = QString::fromStdString(userText), password = QString::fromStdString(passwordText),
                host = QString::fromStdString(hostText), port = QString::fromStdString(portText),
                path = QString::fromStdString(pathText);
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

// An escape's hex digits in upper case: the library may write them in lower
// case, and both mean the same.
QByteArray UpperEscapes(QByteArray text) {
  for (qsizetype i = text.indexOf('%'); i >= 0 && i + 2 < text.size(); i = text.indexOf('%', i + 1)) {
    const auto digit1 = static_cast<unsigned char>(text[i + 1]), digit2 = static_cast<unsigned char>(text[i + 2]);
    if (!std::isxdigit(digit1) || !std::isxdigit(digit2)) continue;  // a "%" that escapes nothing
    text[i + 1] = static_cast<char>(std::toupper(digit1));
    text[i + 2] = static_cast<char>(std::toupper(digit2));
  }
  return text;
}

std::optional<QByteArray> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  QByteArray value(text);
  curl_free(text);
  return UpperEscapes(value);
}

// The library writes a numeric IPv4 host ("2", "0x7f.1") in its dotted form,
// the address any resolver reads from it.
bool SameHost(const QByteArray& reread, const QByteArray& host) {
  if (reread == UpperEscapes(host)) return true;
  in_addr given{}, written{};
  return ::inet_aton(host.constData(), &given) && ::inet_aton(reread.constData(), &written) &&
         given.s_addr == written.s_addr;
}

void CheckTarget(const QString& url) {
  const TRequestTarget target = MakeRequestTarget(url.toStdString());
  FUZZ_CHECK(target.Path.starts_with('/'));
  FUZZ_CHECK(!target.Secure || target.Port != 0);

  const TCurlUrl built = BuildCurlUrl(target);
  if (built.ErrorCode != 0) {
    FUZZ_CHECK(built.Url.empty());
    return;
  }

  std::unique_ptr<CURLU, UrlDeleter> reread(curl_url());
  // Dot segments are the library's to resolve, as in any URL; the text is compared as built.
  if (curl_url_set(reread.get(), CURLUPART_URL, built.Url.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
    // The transfer refuses a URL the library cannot read (12005) and sends
    // nothing; only a host that is no name may cause that, never our escaping.
    TRequestTarget named = target;
    named.Host = "h";
    std::unique_ptr<CURLU, UrlDeleter> check(curl_url());
    FUZZ_CHECK(curl_url_set(check.get(), CURLUPART_URL, BuildCurlUrl(named).Url.c_str(), CURLU_PATH_AS_IS) ==
               CURLUE_OK);
    return;
  }
  FUZZ_CHECK(Part(reread.get(), CURLUPART_SCHEME) == QByteArray(target.Secure ? "https" : "http"));
  FUZZ_CHECK(
      SameHost(Part(reread.get(), CURLUPART_HOST).value_or(QByteArray()), QByteArray::fromStdString(target.Host)));
  const int defaultPort = target.Secure ? 443 : 80;
  FUZZ_CHECK(Part(reread.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) ==
             QByteArray::number(target.Port == 0 ? defaultPort : target.Port));
  // Path and query as the request line carries them: escaped, and, as in any
  // URL, a "#" ends them and begins a fragment that is never sent. An empty
  // query is the same as none.
  QByteArray sent = UpperEscapes(EscapedForRequestLine(QString::fromStdString(target.Path)));
  if (const qsizetype hash = sent.indexOf('#'); hash >= 0) sent.truncate(hash);
  const qsizetype query = sent.indexOf('?');
  FUZZ_CHECK(Part(reread.get(), CURLUPART_PATH) == (query < 0 ? sent : sent.left(query)));
  FUZZ_CHECK(Part(reread.get(), CURLUPART_QUERY).value_or(QByteArray()) ==
             (query < 0 ? QByteArray() : sent.mid(query + 1)));
}

void CheckSignatureAddress(const QString& url) {
  const TRequestTarget package = MakeRequestTarget(url.toStdString());
  const TRequestTarget signature = MakeRequestTarget(SignatureAddress(url.toStdString()));
  FUZZ_CHECK(signature.Secure == package.Secure && signature.Port == package.Port);
  FUZZ_CHECK(signature.Host == package.Host);
  FUZZ_CHECK(signature.User == package.User && signature.Password == package.Password);
  QString path = QString::fromStdString(package.Path);
  const qsizetype query = path.indexOf(QLatin1Char('?')), fragment = path.indexOf(QLatin1Char('#'));
  const qsizetype end = query < 0 ? fragment : fragment < 0 ? query : std::min(query, fragment);
  path.insert(end < 0 ? path.size() : end, QLatin1String(".minisig"));
  FUZZ_CHECK(QString::fromStdString(signature.Path) == path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString url = QString::fromUtf8(InputBytes(data, size));
  CheckSplit(url);
  CheckTarget(url);
  CheckSignatureAddress(url);
  return 0;
}
