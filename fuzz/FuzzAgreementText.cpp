// The agreement page's text rules. A page (the input's first field, bytes as
// the site sends them) must come out as Qt's own replace, applied in the same
// order, makes it; ReplaceAllOccurrences on any text, pattern and replacement
// (three fields) must agree with Qt's replace, and leave the text alone for an
// empty pattern.
#include "fuzz/FuzzSupport.h"
#include "transfer/uTextBytes.h"
#include "wizard/uAgreementText.h"

namespace {

void CheckPage(const QString& page) {
  QString expected = page;
  expected.replace(QStringLiteral("<br/> "), QStringLiteral("\r\n"));
  expected.replace(QStringLiteral("<p>"), QStringLiteral("\r\n\r\n"));
  expected.replace(QStringLiteral("</p>"), QString());
  FUZZ_CHECK(AgreementPlainText(page.toStdString()) == expected.toStdString());
}

void CheckReplace(const QString& source, const QString& pattern, const QString& replacement) {
  const QString result = QString::fromStdString(
      ReplaceAllOccurrences(source.toStdString(), pattern.toStdString(), replacement.toStdString()));
  if (pattern.isEmpty()) {
    FUZZ_CHECK(result == source);
    return;
  }
  QString expected = source;
  expected.replace(pattern, replacement);
  FUZZ_CHECK(result == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> fields = SplitFields(InputBytes(data, size), 3);
  CheckPage(AnsiBytesToString(fields[0]));
  CheckReplace(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]));
  return 0;
}
