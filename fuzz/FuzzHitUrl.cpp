// The hit URL encoder. Scheme and host must pass untouched; behind them the
// output may hold only the characters allowed in its part (the path stops at
// code 127 and escapes "+", the query goes to 128 and keeps it) and escapes of
// "%" and two upper-case hex digits, and it must decode back to the input. The
// first byte chooses how the rest becomes text: UTF-8, or raw UTF-16 units, which
// can hold unpaired surrogates (those come back as U+FFFD).
#include <QStringView>
#include <optional>

#include "analytics/uHitUrlEncoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr QStringView kNeverPlain = u"*<>#%\"{}|\\^[]`";

enum class TPart { Path, Query };

bool Allowed(QChar c, TPart part) {
  const char16_t code = c.unicode();
  const char16_t last = part == TPart::Path ? 127 : 128;
  if (code < 33 || code > last || kNeverPlain.contains(c)) return false;
  return code != u'+' || part == TPart::Query;
}

bool IsUpperHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// Decodes an encoded part, checking each character on the way; nullopt when a
// character is not allowed there.
std::optional<QString> Decode(QStringView encoded, TPart part) {
  QByteArray utf8;
  for (qsizetype i = 0; i < encoded.size(); ++i) {
    const QChar c = encoded[i];
    if (c == u'%') {
      if (i + 2 >= encoded.size() || !IsUpperHex(encoded[i + 1]) || !IsUpperHex(encoded[i + 2])) return std::nullopt;
      utf8.append(static_cast<char>(encoded.mid(i + 1, 2).toString().toInt(nullptr, 16)));
      i += 2;
    } else if (Allowed(c, part)) {
      utf8.append(QString(c).toUtf8());
    } else {
      return std::nullopt;
    }
  }
  return QString::fromUtf8(utf8);
}

QString WithPairsOnly(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
    } else {
      out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
    }
  }
  return out;
}

void Check(const QString& url) {
  const QString encoded = EncodeHitUrl(url);
  qsizetype hostStart = url.indexOf(u"://");
  hostStart = hostStart < 0 ? 0 : hostStart + 3;
  const qsizetype queryMark = url.indexOf(u'?', hostStart);
  const qsizetype pathEnd = queryMark < 0 ? url.size() : queryMark;
  const qsizetype slash = url.indexOf(u'/', hostStart);
  const qsizetype pathStart = slash >= 0 && slash < pathEnd ? slash : pathEnd;

  FUZZ_CHECK(encoded.startsWith(QStringView(url).left(pathStart)));
  const QStringView rest = QStringView(encoded).mid(pathStart);
  // The path's own characters never include "?", so the first one opens the query.
  const qsizetype encodedQueryMark = rest.indexOf(u'?');
  FUZZ_CHECK((encodedQueryMark >= 0) == (queryMark >= 0));
  const auto path = Decode(rest.left(encodedQueryMark < 0 ? rest.size() : encodedQueryMark), TPart::Path);
  FUZZ_CHECK(path && *path == WithPairsOnly(url.mid(pathStart, pathEnd - pathStart)));
  if (queryMark >= 0) {
    const auto query = Decode(rest.mid(encodedQueryMark + 1), TPart::Query);
    FUZZ_CHECK(query && *query == WithPairsOnly(url.mid(queryMark + 1)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  QString url;
  if (data[0] % 2 == 0) {
    url = QString::fromUtf8(InputBytes(data + 1, size - 1));
  } else {
    for (std::size_t i = 1; i + 1 < size; i += 2) url += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  Check(url);
  return 0;
}
