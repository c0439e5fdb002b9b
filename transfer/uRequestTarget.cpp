#include "transfer/uRequestTarget.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "transfer/uWinInetUtils.h"

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

// A request line cannot carry spaces, control bytes or raw non-ASCII bytes;
// everything else (an existing %XX, a second '?') is passed on as written.
QByteArray EscapeUnsafe(const QByteArray& text) {
  static const char* hex = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte >= 0x7F) {
      out.append('%').append(hex[byte >> 4]).append(hex[byte & 0x0F]);
    } else {
      out.append(ch);
    }
  }
  return out;
}

}  // namespace

int ConnectPort(bool Secure, const QString& PortText) {
  bool ok = false;
  int port = PortText.toInt(&ok);
  if (!ok) port = 0;
  if (Secure && port == 0) port = 443;
  return port;
}

TRequestTarget MakeRequestTarget(const QString& Url) {
  TRequestTarget target;
  QString port;
  ParseUrl(Url, target.User, target.Password, target.Host, port, target.Path);
  target.Secure = Url.trimmed().toLower().startsWith(QLatin1String("https"));
  target.Port = ConnectPort(target.Secure, port);
  if (target.Path.isEmpty()) target.Path = QStringLiteral("/");
  return target;
}

TCurlUrl BuildCurlUrl(const TRequestTarget& Target) {
  TCurlUrl result;
  // A control character (NUL above all, which a C string would cut the name
  // at) makes the address malformed, never a shorter host.
  const bool controlInHost = std::any_of(Target.Host.cbegin(), Target.Host.cend(),
                                         [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; });
  if (Target.Host.isEmpty() || controlInHost) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  UrlPtr url(curl_url());
  if (!url) {
    result.ErrorCode = 8;
    return result;
  }
  const QByteArray scheme = Target.Secure ? "https" : "http";
  const QByteArray host = Target.Host.toUtf8();
  const qsizetype query = Target.Path.indexOf(QLatin1Char('?'));
  const QByteArray path = EscapeUnsafe((query < 0 ? Target.Path : Target.Path.left(query)).toUtf8());
  const QByteArray queryText = query < 0 ? QByteArray() : EscapeUnsafe(Target.Path.mid(query + 1).toUtf8());

  curl_url_set(url.get(), CURLUPART_SCHEME, scheme.constData(), 0);
  if (curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK) {
    result.ErrorCode = WinInetError::NameNotResolved;
    return result;
  }
  if (Target.Port > 0 && Target.Port <= 65535) {
    curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(Target.Port).constData(), 0);
  } else if (Target.Port != 0) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  if (curl_url_set(url.get(), CURLUPART_PATH, path.constData(), 0) != CURLUE_OK ||
      (query >= 0 && curl_url_set(url.get(), CURLUPART_QUERY, queryText.constData(), 0) != CURLUE_OK)) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) {
    result.ErrorCode = WinInetError::InvalidUrl;
    return result;
  }
  result.Url = QByteArray(text);
  curl_free(text);
  return result;
}
