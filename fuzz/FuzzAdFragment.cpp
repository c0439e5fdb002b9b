// The ad zone's HTML fragment. Its three addresses must be those a plain search
// from the front gives (the rules as written, with Qt's own search as the
// reference), no address may run past its closing quote, and the linear search
// that finds the picture address again must agree with Qt's search everywhere.
#include <algorithm>

#include "content/uAdFragment.h"
#include "fuzz/FuzzSupport.h"

namespace {

QString Between(const QString& text, const QString& start, const QString& end) {
  const qsizetype at = text.indexOf(start);
  if (at < 0) return {};
  const qsizetype value = at + start.size();
  const qsizetype stop = text.indexOf(end, value);
  return stop < 0 ? QString() : text.mid(value, stop - value);
}

void CheckFragment(const QString& html) {
  const QString img = QStringLiteral("<img src='");
  const QString quote = QStringLiteral("'");
  const TAdFragment fragment = ParseAdFragment(html);

  FUZZ_CHECK(fragment.Url == Between(html, QStringLiteral("<a href='"), quote));
  FUZZ_CHECK(fragment.PictureUrl == Between(html, img, quote));
  const QString rest =
      fragment.PictureUrl.isEmpty() ? html : html.mid(html.indexOf(fragment.PictureUrl) + fragment.PictureUrl.size());
  FUZZ_CHECK(fragment.ViewDummyImgUrl == Between(rest, img, quote).remove(QStringLiteral("amp;")));
  FUZZ_CHECK(!fragment.Url.contains(quote) && !fragment.PictureUrl.contains(quote) &&
             !fragment.ViewDummyImgUrl.contains(quote));
}

// Text, needle and a start position that may lie before, inside or past the text.
void CheckFindFirst(const QByteArray& input) {
  const QList<QByteArray> fields = SplitFields(input, 3);
  const QString text = QString::fromUtf8(fields[0]);
  const QString needle = QString::fromUtf8(fields[1]);
  const qsizetype from = fields[2].isEmpty() ? 0 : static_cast<unsigned char>(fields[2][0]) % (text.size() + 3) - 1;
  FUZZ_CHECK(FindFirst(text, needle, from) == text.indexOf(needle, std::max<qsizetype>(from, 0)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input = InputBytes(data, size);
  CheckFragment(QString::fromUtf8(input));
  CheckFindFirst(input);
  return 0;
}
