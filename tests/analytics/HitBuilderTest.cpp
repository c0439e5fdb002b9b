#include <gtest/gtest.h>

#include "ProductSettings.h"
#include "analytics/uHitBuilder.h"
#include "analytics/uHitUrlEncoder.h"

namespace {

const QString kHost = QStringLiteral("collect.test:8080");
const QString kPrefix = QStringLiteral("http://collect.test:8080/collect?");

QString Query(const THitBuilder& hit) {
  const QString url = hit.BuildUrl();
  EXPECT_TRUE(url.startsWith(kPrefix)) << url.toStdString();
  return url.mid(kPrefix.size());
}

TEST(HitBuilder, FreshBuilderIsAnEventHitWithEveryParameterInOrder) {
  const THitBuilder hit(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
  EXPECT_EQ(hit.BuildUrl().toStdString(),
            "http://collect.test:8080/collect?"
            "v=1&tid=UA-1-1&cid=abc&t=event&uid=abc&aid=&an=&av=&ec=&ea=atOpen&el=&ev=1");
  // Rendering changes nothing, so a second call gives the same text.
  EXPECT_EQ(hit.BuildUrl(), hit.BuildUrl());

  const THitBuilder productHit(QStringLiteral("UA-1-1"), QStringLiteral("abc"));
  EXPECT_TRUE(productHit.BuildUrl().startsWith(
      QStringLiteral("http://%1/collect?v=1&tid=UA-1-1&").arg(QString::fromUtf8(ProductSettings::AnalyticsHost))));
}

TEST(HitBuilder, ExceptionAndPageviewHitsCarryOnlyTheirOwnParameters) {
  THitBuilder exception(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
  exception.SetHitType(htException)
      .SetApplicationID(QStringLiteral("app"))
      .SetEventCategory(QStringLiteral("cat"))
      .SetEventLabel(QStringLiteral("label"))
      .SetEventValue(7)
      .SetExceptionDescription(QStringLiteral("EAccessViolation"))
      .SetIsExceptionFatal(true);
  EXPECT_EQ(Query(exception).toStdString(),
            "v=1&tid=UA-1-1&cid=abc&t=exception&uid=abc&aid=app&an=&av=&exd=EAccessViolation&exf=1");

  THitBuilder pageview(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
  pageview.SetHitType(htPageview).SetExceptionDescription(QStringLiteral("x")).SetEventLabel(QStringLiteral("y"));
  EXPECT_EQ(Query(pageview).toStdString(), "v=1&tid=UA-1-1&cid=abc&t=pageview&uid=abc&aid=&an=&av=");
}

TEST(HitBuilder, SessionControlFollowsTheActionWhateverTheHitType) {
  struct Case {
    THitType type;
    TActionTypes action;
    const char* tail;
  };
  const Case cases[] = {
      {htEvent, atStartApp, "&ea=atStartApp&el=&ev=1&sc=start"},
      {htEvent, atCloseApp, "&ea=atCloseApp&el=&ev=1&sc=end"},
      {htEvent, atClose, "&ea=atClose&el=&ev=1"},
      {htException, atStartApp, "&exd=&exf=0&sc=start"},
      {htException, atCloseApp, "&exd=&exf=0&sc=end"},
      {htException, atException, "&exd=&exf=0"},
      {htPageview, atCloseApp, "&av=&sc=end"},
  };
  for (const auto& c : cases) {
    THitBuilder hit(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
    hit.SetHitType(c.type).SetEventAction(c.action);
    EXPECT_TRUE(Query(hit).endsWith(QLatin1String(c.tail))) << Query(hit).toStdString();
  }
}

TEST(HitBuilder, NamesEveryHitTypeAndAction) {
  const std::pair<THitType, const char*> types[] = {
      {htPageview, "pageview"},   {htScreenView, "screenview"},
      {htEvent, "event"},         {htTransaction, "transaction"},
      {htItem, "item"},           {htSocial, "social"},
      {htException, "exception"}, {htTiming, "timing"},
  };
  for (const auto& [type, name] : types) {
    THitBuilder hit(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
    EXPECT_TRUE(Query(hit.SetHitType(type)).contains(QStringLiteral("&t=%1&").arg(QLatin1String(name)))) << name;
  }
  const std::pair<TActionTypes, const char*> actions[] = {
      {atOpen, "atOpen"},
      {atClose, "atClose"},
      {atStartApp, "atStartApp"},
      {atCloseApp, "atCloseApp"},
      {atDBVersion, "atDBVersion"},
      {atDBConnection, "atDBConnection"},
      {atAppState, "atAppState"},
      {atException, "atException"},
      {atModule, "atModule"},
      {atCount, "atCount"},
      {atMiniInstaller, "atMiniInstaller"},
  };
  for (const auto& [action, name] : actions) {
    THitBuilder hit(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
    EXPECT_TRUE(Query(hit.SetEventAction(action)).contains(QStringLiteral("&ea=%1&").arg(QLatin1String(name)))) << name;
  }
}

TEST(HitBuilder, RendersNumbersAndTheEncodedApplicationName) {
  THitBuilder event(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
  event.SetApplicationName(QStringLiteral("Corvane Quayline mini-installer [ver. 1.2.3 (Build: 4)]")).SetEventValue(-5);
  const QString query = Query(event);
  EXPECT_TRUE(
      query.contains(QStringLiteral("&an=Corvane%20Quayline%20mini-installer%20%5Bver.%201.2.3%20(Build:%204)%5D&")))
      << query.toStdString();
  EXPECT_TRUE(query.endsWith(QStringLiteral("&ev=-5"))) << query.toStdString();

  THitBuilder exception(QStringLiteral("UA-1-1"), QStringLiteral("abc"), kHost);
  exception.SetHitType(htException).SetIsExceptionFatal(true);
  EXPECT_TRUE(Query(exception).endsWith(QStringLiteral("&exf=1")));
  exception.SetIsExceptionFatal(false);
  EXPECT_TRUE(Query(exception).endsWith(QStringLiteral("&exf=0")));
}

TEST(HitUrlEncoder, PathAndQueryFollowTheirOwnRules) {
  struct Case {
    QString in;
    const char* out;
  };
  const Case cases[] = {
      // The plus sign survives only in the query; the space never does.
      {QStringLiteral("http://h/co+l lect?a=b+c d"), "http://h/co%2Bl%20lect?a=b+c%20d"},
      {QStringLiteral("http://h/p?x=*<>#%\"{}|\\^[]`"), "http://h/p?x=%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
      {QStringLiteral("http://h/*<>#%\"{}|\\^[]`"), "http://h/%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
      {QStringLiteral("http://h/p?q=&=/:(),.-!~$'@;?_"), "http://h/p?q=&=/:(),.-!~$'@;?_"},
      // Control characters, the space and everything past the pass range go as UTF-8 bytes.
      {QStringLiteral("http://h/p?t=\t\r\n"), "http://h/p?t=%09%0D%0A"},
      {QString::fromUtf8("http://h/p?l=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
       "http://h/p?l=%C3%A9%E2%82%AC%F0%9F%98%80"},
      // Code 127 passes everywhere; code 128 passes in the query only.
      {QStringLiteral("http://h/a") + QChar(0x7F) + QChar(0x80) + QStringLiteral("?b") + QChar(0x7F) + QChar(0x80),
       "http://h/a\x7F%C2%80?b\x7F\xC2\x80"},
      // Scheme and host are left alone; a URL without a query has none added.
      {QStringLiteral("http://h x[1]/a b"), "http://h x[1]/a%20b"},
      {QStringLiteral("http://h?a b"), "http://h?a%20b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeHitUrl(c.in).toUtf8().toStdString(), c.out) << c.in.toStdString();
  }
}

}  // namespace
