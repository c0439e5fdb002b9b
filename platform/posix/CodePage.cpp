/*
 * Decodes and re-encodes each character, so malformed sequences come out as U+FFFD.
 */
#include "platform/Text.h"

std::string SystemCodePageToUtf8(std::string_view ABytes) {
  std::string text;
  text.reserve(ABytes.size());
  for (std::size_t pos = 0; pos < ABytes.size();) AppendUtf8(text, NextUtf8Char(ABytes, pos));
  return text;
}
