#include "analytics/uHitUrlEncoder.h"

#include <QByteArray>
#include <QStringView>

namespace {

// Characters that never pass unchanged, even inside the printable range.
constexpr QStringView kUnsafe = u"*<>#%\"{}|\\^[]`";

enum class TPart { Path, Query };

bool PassesUnchanged(char32_t code, TPart part) {
  const char32_t last = part == TPart::Path ? 127 : 128;
  if (code < 33 || code > last) return false;
  if (code == u'+') return part == TPart::Query;
  return !kUnsafe.contains(QChar(static_cast<char16_t>(code)));
}

void AppendEscaped(QString& out, const QString& character) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char byte : character.toUtf8()) {
    out += QLatin1Char('%');
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0x0F]);
  }
}

void AppendEncoded(QString& out, QStringView text, TPart part) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // Astral characters are never in the pass range: escape the whole pair as one.
      AppendEscaped(out, text.mid(i, 2).toString());
      ++i;
    } else if (c.isSurrogate()) {
      AppendEscaped(out, QString(QChar::ReplacementCharacter));
    } else if (PassesUnchanged(c.unicode(), part)) {
      out += c;
    } else {
      AppendEscaped(out, QString(c));
    }
  }
}

}  // namespace

QString EncodeHitUrl(const QString& AUrl) {
  const QStringView url(AUrl);
  qsizetype hostStart = url.indexOf(u"://");
  hostStart = hostStart < 0 ? 0 : hostStart + 3;
  qsizetype queryMark = url.indexOf(u'?', hostStart);
  const qsizetype authorityEnd = [&] {
    const qsizetype slash = url.indexOf(u'/', hostStart);
    if (slash >= 0 && (queryMark < 0 || slash < queryMark)) return slash;
    return queryMark < 0 ? url.size() : queryMark;
  }();
  const QStringView path = url.mid(authorityEnd, (queryMark < 0 ? url.size() : queryMark) - authorityEnd);

  QString out = url.left(authorityEnd).toString();
  out.reserve(AUrl.size() + AUrl.size() / 4);
  AppendEncoded(out, path, TPart::Path);
  if (queryMark >= 0) {
    out += QLatin1Char('?');
    AppendEncoded(out, url.mid(queryMark + 1), TPart::Query);
  }
  return out;
}
