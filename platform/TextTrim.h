// The trimming the wizard's texts follow: blanks and control characters (every
// code point up to U+0020) off both ends, nothing else.
#pragma once

#include <QString>

inline QString TrimText(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first].unicode() <= 0x20) ++first;
  while (last > first && text[last - 1].unicode() <= 0x20) --last;
  return text.mid(first, last - first);
}

inline bool IsBlankText(const QString& text) { return TrimText(text).isEmpty(); }
