// The three addresses an ad zone's HTML fragment carries. A pure function of
// the fragment's text, linear in its length, so a hostile ad server cannot make
// the fetch thread spin.
#pragma once

#include <QString>

struct TAdFragment {
  QString Url;              // the first <a href='...'>, exactly as written
  QString PictureUrl;       // the first <img src='...'>
  QString ViewDummyImgUrl;  // the next <img src='...'> behind the picture address, "amp;" removed
};

TAdFragment ParseAdFragment(const QString& Html);

// Position of the first occurrence of Needle in Text at or after From, or -1;
// linear in both lengths whatever their content. Case-sensitive.
qsizetype FindFirst(const QString& Text, const QString& Needle, qsizetype From = 0);
