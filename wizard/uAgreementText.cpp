#include "wizard/uAgreementText.h"

#include <QStringView>

QString ReplaceAllOccurrences(const QString& ASource, const QString& APattern, const QString& AReplacement) {
  // QString::replace with an empty pattern would insert between every character.
  if (APattern.isEmpty()) return ASource;
  QString result;
  qsizetype from = 0;
  for (qsizetype at = ASource.indexOf(APattern, 0, Qt::CaseSensitive); at >= 0;
       at = ASource.indexOf(APattern, from, Qt::CaseSensitive)) {
    result += QStringView(ASource).mid(from, at - from);
    result += AReplacement;
    from = at + APattern.size();
  }
  result += QStringView(ASource).mid(from);
  return result;
}

QString AgreementPlainText(const QString& AText) {
  QString text = ReplaceAllOccurrences(AText, QStringLiteral("<br/> "), QStringLiteral("\r\n"));
  text = ReplaceAllOccurrences(text, QStringLiteral("<p>"), QStringLiteral("\r\n\r\n"));
  return ReplaceAllOccurrences(text, QStringLiteral("</p>"), QString());
}
