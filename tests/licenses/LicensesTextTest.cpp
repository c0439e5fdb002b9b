// Text handling of the viewer: the HTML-to-lines conversion and reading the
// built-in texts (the replacement itself is tested with the portable rules).
#include <gtest/gtest.h>

#include "LicensesTestSupport.h"
#include "platform/Exception.h"
#include "platform/Resources.h"

using licenses_test::TRecordingPresenter;

namespace {

struct TConversionCase {
  const char* Web;
  const char* Shown;  // memo text, lines joined by "\n"
};

TEST(ShowAgreement, TurnsTheSitesLineTagsIntoLinesAndLeavesTheRest) {
  const TConversionCase cases[] = {
      {"one<br/> two<p>three</p>", "one\ntwo\n\nthree"},  // two lines, an empty one, the third
      {"one<br/>two", "one<br/>two"},                     // without its blank the tag stays
      {"one<BR/> two<P>x</P>", "one<BR/> two<P>x</P>"},   // other spellings are not tags to us
      {"<b>A&amp;B</b>&nbsp;<br>", "<b>A&amp;B</b>&nbsp;<br>"},
      {"a<br/>  b", "a\n b"},  // only one blank belongs to the tag
      {"<br/> <p>x</p>", "\n\n\nx"},
  };
  TRecordingPresenter presenter;
  for (const TConversionCase& c : cases) {
    presenter.Shown.clear();
    TAgreementForm::ShowAgreement(QStringLiteral("Some Title"), QString::fromUtf8(c.Web));
    ASSERT_EQ(presenter.Shown.size(), 1u) << c.Web;
    EXPECT_EQ(presenter.Shown[0].Text, QString::fromUtf8(c.Shown)) << c.Web;
    EXPECT_EQ(presenter.Shown[0].Title, QStringLiteral("Some Title"));
  }
}

struct TResourceTextCase {
  const char* Name;
  QString Expected;
};

TEST(LoadResourceText, DecodesByByteOrderMarkAndEndsEveryLineWithCrLf) {
  const TResourceTextCase cases[] = {
      {"TestUtf8Bom", QStringLiteral(u"Caf\u00e9 menu\r\nsecond line\r\n")},
      {"TestUtf16Bom", QStringLiteral(u"Kasse \u20ac\r\nzwei\r\n")},
      {"TestMixedBreaks", QStringLiteral("one\r\ntwo\r\nthree\r\n\r\nfive\r\n")},
      {"TestEmpty", QString()},
  };
  for (const TResourceTextCase& c : cases)
    EXPECT_EQ(LoadResourceText(QString::fromLatin1(c.Name)), c.Expected) << c.Name;

  // The built-in agreements are stored the way they are shown: they come back unchanged.
  for (const char* name : {"LicenseAgreement", "ServiceLevelAgreement"}) {
    const QString raw = QString::fromLatin1(LoadResourceBytes(name));
    EXPECT_TRUE(raw.endsWith(QLatin1String("\r\n"))) << name;
    EXPECT_EQ(LoadResourceText(QString::fromLatin1(name)), raw) << name;
  }
}

TEST(LoadResourceText, RaisesForAnUnknownResource) {
  EXPECT_THROW(LoadResourceText(QStringLiteral("NoSuchAgreement")), EResNotFound);
}

}  // namespace
