// The three addresses an ad zone's HTML fragment carries. A pure function of
// the fragment's text, linear in its length, so a hostile ad server cannot make
// the fetch thread spin. Text is UTF-8; the markers are ASCII, so byte
// positions find what character positions would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TAdFragment {
  std::string Url;              // the first <a href='...'>, exactly as written
  std::string PictureUrl;       // the first <img src='...'>
  std::string ViewDummyImgUrl;  // the next <img src='...'> behind the picture address, "amp;" removed
};

TAdFragment ParseAdFragment(const std::string& Html);

// Position of the first occurrence of Needle in Text at or after From, or -1;
// linear in both lengths whatever their content. Case-sensitive.
std::ptrdiff_t FindFirst(std::string_view Text, std::string_view Needle, std::ptrdiff_t From = 0);

// The text between the first StartMarker and the next EndMarker; empty when
// either is missing (EndMarker empty: to the end of Text). Case-sensitive.
std::string ExtractBetween(std::string_view Text, std::string_view StartMarker, std::string_view EndMarker);
