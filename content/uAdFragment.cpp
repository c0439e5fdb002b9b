#include "content/uAdFragment.h"

#include <vector>

#include "content/uAddsDownloader.h"

qsizetype FindFirst(const QString& Text, const QString& Needle, qsizetype From) {
  const qsizetype n = Text.size();
  const qsizetype m = Needle.size();
  if (From < 0) From = 0;
  if (m == 0) return From <= n ? From : -1;
  if (n - From < m) return -1;
  // Knuth-Morris-Pratt: a naive search is quadratic on a long needle of
  // repeated characters, which an ad server controls.
  std::vector<qsizetype> border(static_cast<std::size_t>(m), 0);
  for (qsizetype i = 1, k = 0; i < m; ++i) {
    while (k > 0 && Needle[i] != Needle[k]) k = border[static_cast<std::size_t>(k - 1)];
    if (Needle[i] == Needle[k]) ++k;
    border[static_cast<std::size_t>(i)] = k;
  }
  for (qsizetype i = From, k = 0; i < n; ++i) {
    while (k > 0 && Text[i] != Needle[k]) k = border[static_cast<std::size_t>(k - 1)];
    if (Text[i] == Needle[k]) ++k;
    if (k == m) return i - m + 1;
  }
  return -1;
}

TAdFragment ParseAdFragment(const QString& Html) {
  const QString imgMarker = QStringLiteral("<img src='");
  const QString quote = QStringLiteral("'");
  TAdFragment fragment;
  fragment.Url = ExtractBetween(Html, QStringLiteral("<a href='"), quote);
  fragment.PictureUrl = ExtractBetween(Html, imgMarker, quote);
  // The view beacon is looked for behind the first place the picture's
  // address occurs, which may lie before the picture's own tag.
  QString rest = Html;
  if (!fragment.PictureUrl.isEmpty()) {
    const qsizetype at = FindFirst(Html, fragment.PictureUrl);
    rest = at < 0 ? QString() : Html.mid(at + fragment.PictureUrl.size());
  }
  fragment.ViewDummyImgUrl = ExtractBetween(rest, imgMarker, quote).remove(QStringLiteral("amp;"));
  return fragment;
}
