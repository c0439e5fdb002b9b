// The agreement viewer's text rules on their own: the replacement and the
// page's line tags turned into lines.
#include <gtest/gtest.h>

#include "wizard/uAgreementText.h"

namespace {

TEST(ReplaceAllOccurrences, ReplacesLeftToRightWithoutOverlapOrRescan) {
  const struct {
    const char* Source;
    const char* Pattern;
    const char* Replacement;
    const char* Expected;
  } cases[] = {
      {"aaaa", "aa", "b", "bb"},           // the search resumes behind each match
      {"aaa", "aa", "b", "ba"},            // leftmost match wins, the rest stays
      {"xx", "x", "xx", "xxxx"},           // replacements are not searched again
      {"<P>a<p>b", "<p>", "-", "<P>a-b"},  // case-sensitive
      {"a</p>b</p>", "</p>", "", "ab"},    // an empty replacement removes
      {"abc", "zz", "y", "abc"},           // no occurrence, no change
      {"abc", "", "y", "abc"},             // an empty pattern changes nothing
      {"", "a", "b", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAllOccurrences(c.Source, c.Pattern, c.Replacement), c.Expected) << c.Source << " / " << c.Pattern;
}

TEST(AgreementPlainText, TurnsOnlyTheSitesLineTagsIntoLines) {
  const struct {
    const char* Web;
    const char* Shown;
  } cases[] = {
      {"one<br/> two<p>three</p>", "one\r\ntwo\r\n\r\nthree"},
      {"<b>A&amp;B</b>&nbsp;<br>", "<b>A&amp;B</b>&nbsp;<br>"},  // other tags and entities stay
      {"<br/> <p>x</p>", "\r\n\r\n\r\nx"},                       // tags in a row, each its own lines
  };
  for (const auto& c : cases) EXPECT_EQ(AgreementPlainText(c.Web), c.Shown) << c.Web;
}

}  // namespace
