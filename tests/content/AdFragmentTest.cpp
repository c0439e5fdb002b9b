// The ad zone fragment's rules: the text between markers, the three addresses
// and the linear search that finds the picture address again.
#include <gtest/gtest.h>

#include <string>

#include "content/uAdFragment.h"

namespace {

TEST(AdText, ExtractBetween) {
  const struct {
    std::string text, start, end, expected;
  } cases[] = {
      {"<a href=''>", "<a href='", "'", ""},        // end marker right behind the start marker
      {"no link here", "<a href='", "'", ""},       // no start marker
      {"<a href='http://x", "<a href='", "'", ""},  // no end marker
      {"x<img src='p.png' /><img src='q.png'", "<img src='", "'", "p.png"},
      {"'late' <a href='u'", "<a href='", "'", "u"},  // the end is looked for behind the start only
      {"key=value", "key=", "", "value"},             // empty end marker: to the end
      {"<A HREF='u'>", "<a href='", "'", ""},         // case-sensitive
      {"abc", "", "c", "ab"},
      {"<a href='caf\xc3\xa9'>", "<a href='", "'", "caf\xc3\xa9"},  // UTF-8 passes through whole
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), c.expected) << c.text;
}

TEST(AdText, FragmentAddresses) {
  const struct {
    std::string html, url, picture, view;
  } cases[] = {
      {"<a href='http://t/?a=1&amp;b=2'><img src='http://p/1.png' /></a><img src='http://v/?x=1&amp;y=2&amp;z=3'>",
       "http://t/?a=1&amp;b=2", "http://p/1.png", "http://v/?x=1&y=2&z=3"},
      {"<img src='only.png'>", "", "only.png", ""},
      {"", "", "", ""},
      // no picture: the beacon is looked for in the whole text
      {"<a href='t'><img src=''><img src='v'>", "t", "", ""},
      // the picture's address occurs first in the link, so the beacon search
      // starts behind the link and finds the picture's own tag
      {"<a href='p.png'><img src='p.png'><img src='v.png'>", "p.png", "p.png", "p.png"},
      // each "amp;" of the beacon goes once: what the removal leaves stays
      {"<img src='p'><img src='v?a&aamp;mp;b'>", "", "p", "v?a&amp;b"},
  };
  for (const auto& c : cases) {
    const TAdFragment fragment = ParseAdFragment(c.html);
    EXPECT_EQ(fragment.Url, c.url) << c.html;
    EXPECT_EQ(fragment.PictureUrl, c.picture) << c.html;
    EXPECT_EQ(fragment.ViewDummyImgUrl, c.view) << c.html;
  }
}

TEST(AdText, FindFirstAgreesWithANaiveSearch) {
  const std::string texts[] = {"", "a", "aaaa", "abababac", "aabaabaaab", "xyzxyzxyq"};
  const std::string needles[] = {"", "a", "aa", "abac", "aab", "aabaaab", "xyq", "zz"};
  for (const std::string& text : texts)
    for (const std::string& needle : needles)
      for (std::ptrdiff_t from = -1; from <= static_cast<std::ptrdiff_t>(text.size()) + 1; ++from) {
        const std::size_t naive = text.find(needle, static_cast<std::size_t>(std::max<std::ptrdiff_t>(from, 0)));
        EXPECT_EQ(FindFirst(text, needle, from), naive == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(naive))
            << text << " / " << needle << " from " << from;
      }
}

}  // namespace
