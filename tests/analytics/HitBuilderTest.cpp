/*
 * Checks the text of analytics hit URLs without sending anything. The builder tests set fields
 * through chained setters, render with BuildUrl and compare the whole query, its tail or one
 * delimited parameter, so the order of parameters is largely fixed here too. The encoder test
 * feeds complete URLs straight to EncodeHitUrl and compares the result byte for byte. Each case
 * makes its own input, and the tests share just the host and prefix constants.
 */
#include <gtest/gtest.h>

#include "ProductSettings.h"
#include "analytics/uHitBuilder.h"
#include "analytics/uHitUrlEncoder.h"

namespace {

const std::string kHost = "collect.test:8080";
// Repeats kHost between the scheme and the path, so the two constants have to be changed together.
const std::string kPrefix = "http://collect.test:8080/collect?";

std::string Query(const THitBuilder& hit) {
  const std::string url = hit.BuildUrl();
  EXPECT_EQ(url.rfind(kPrefix, 0), 0u) << url;
  // A failed EXPECT does not stop the function, and substr throws when its start lies past the
  // end. Taking the smaller length turns a URL that is too short into an empty query instead.
  return url.substr(std::min(kPrefix.size(), url.size()));
}

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

TEST(HitBuilder, FreshBuilderIsAnEventHitWithEveryParameterInOrder) {
  const THitBuilder hit("UA-1-1", "abc", kHost);
  // Shows the defaults: type event, action atOpen, value 1. The second constructor argument fills
  // both cid and uid, and parameters without a value are still written, as in "aid=&an=".
  EXPECT_EQ(hit.BuildUrl(),
            "http://collect.test:8080/collect?"
            "v=1&tid=UA-1-1&cid=abc&t=event&uid=abc&aid=&an=&av=&ec=&ea=atOpen&el=&ev=1");
  // Rendering changes nothing, so a second call gives the same text.
  EXPECT_EQ(hit.BuildUrl(), hit.BuildUrl());

  // Without a third argument the host comes from ProductSettings::AnalyticsHost.
  const THitBuilder productHit("UA-1-1", "abc");
  EXPECT_EQ(productHit.BuildUrl().rfind(
                std::string("http://") + ProductSettings::AnalyticsHost + "/collect?v=1&tid=UA-1-1&", 0),
            0u);
}

TEST(HitBuilder, ExceptionAndPageviewHitsCarryOnlyTheirOwnParameters) {
  THitBuilder exception("UA-1-1", "abc", kHost);
  // Category, label and value are set on purpose although the type is exception: they must vanish
  // from the query, while the application id, common to the hit types, stays.
  exception.SetHitType(htException)
      .SetApplicationID("app")
      .SetEventCategory("cat")
      .SetEventLabel("label")
      .SetEventValue(7)
      .SetExceptionDescription("EAccessViolation")
      .SetIsExceptionFatal(true);
  EXPECT_EQ(Query(exception), "v=1&tid=UA-1-1&cid=abc&t=exception&uid=abc&aid=app&an=&av=&exd=EAccessViolation&exf=1");

  THitBuilder pageview("UA-1-1", "abc", kHost);
  pageview.SetHitType(htPageview).SetExceptionDescription("x").SetEventLabel("y");
  EXPECT_EQ(Query(pageview), "v=1&tid=UA-1-1&cid=abc&t=pageview&uid=abc&aid=&an=&av=");
}

// The sc parameter depends on the action alone: atStartApp gives start, atCloseApp gives end, and
// the other actions tried here give none. An exception hit therefore carries sc even though it
// leaves out ea.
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
    THitBuilder hit("UA-1-1", "abc", kHost);
    hit.SetHitType(c.type).SetEventAction(c.action);
    // Comparing the tail also proves absence: for atClose the query must stop at "&ev=1", so a
    // stray "&sc=end" would fail.
    EXPECT_TRUE(Query(hit).ends_with(c.tail)) << Query(hit);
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
    THitBuilder hit("UA-1-1", "abc", kHost);
    EXPECT_TRUE(Contains(Query(hit.SetHitType(type)), std::string("&t=") + name + "&")) << name;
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
    THitBuilder hit("UA-1-1", "abc", kHost);
    // The closing ampersand keeps names apart that begin alike: "&ea=atClose&" is not found in
    // "&ea=atCloseApp&".
    EXPECT_TRUE(Contains(Query(hit.SetEventAction(action)), std::string("&ea=") + name + "&")) << name;
  }
}

TEST(HitBuilder, RendersNumbersAndTheEncodedApplicationName) {
  THitBuilder event("UA-1-1", "abc", kHost);
  event.SetApplicationName("Corvane Quayline mini-installer [ver. 1.2.3 (Build: 4)]").SetEventValue(-5);
  const std::string query = Query(event);
  // Blanks and square brackets are escaped, while the colon, dots and parentheses of the version
  // stay readable.
  EXPECT_TRUE(Contains(query, "&an=Corvane%20Quayline%20mini-installer%20%5Bver.%201.2.3%20(Build:%204)%5D&")) << query;
  EXPECT_TRUE(query.ends_with("&ev=-5")) << query;

  THitBuilder exception("UA-1-1", "abc", kHost);
  exception.SetHitType(htException).SetIsExceptionFatal(true);
  EXPECT_TRUE(Query(exception).ends_with("&exf=1"));
  // The same builder is rendered again after a change, so BuildUrl must not keep an earlier
  // result.
  exception.SetIsExceptionFatal(false);
  EXPECT_TRUE(Query(exception).ends_with("&exf=0"));
}

TEST(HitUrlEncoder, PathAndQueryFollowTheirOwnRules) {
  struct Case {
    std::string in;
    const char* out;
  };
  // The input counts as unescaped text: a percent sign becomes %25, so encoding a URL twice
  // changes it, and a # becomes %23 instead of starting a fragment. In the malformed case the byte
  // FF gives one replacement character and the cut-off pair E2 82 gives another, hence %EF%BF%BD
  // twice.
  const Case cases[] = {
      // The plus sign survives only in the query; the space never does.
      {"http://h/co+l lect?a=b+c d", "http://h/co%2Bl%20lect?a=b+c%20d"},
      {"http://h/p?x=*<>#%\"{}|\\^[]`", "http://h/p?x=%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
      {"http://h/*<>#%\"{}|\\^[]`", "http://h/%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60"},
      {"http://h/p?q=&=/:(),.-!~$'@;?_", "http://h/p?q=&=/:(),.-!~$'@;?_"},
      // Control characters, the space and everything past the pass range go as UTF-8 bytes.
      {"http://h/p?t=\t\r\n", "http://h/p?t=%09%0D%0A"},
      {"http://h/p?l=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "http://h/p?l=%C3%A9%E2%82%AC%F0%9F%98%80"},
      // Code 127 passes everywhere; code 128 passes in the query only.
      {"http://h/a\x7F\xC2\x80?b\x7F\xC2\x80", "http://h/a\x7F%C2%80?b\x7F\xC2\x80"},
      // Malformed UTF-8 goes as the replacement character; a character is never split.
      {"http://h/p?x=\xFF\xE2\x82", "http://h/p?x=%EF%BF%BD%EF%BF%BD"},
      // Scheme and host are left alone; a URL without a query has none added.
      {"http://h x[1]/a b", "http://h x[1]/a%20b"},
      {"http://h?a b", "http://h?a%20b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeHitUrl(c.in), c.out) << c.in;
  }
}

}  // namespace
