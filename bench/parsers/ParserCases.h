// One benchmark case per parser of untrusted input: a hostile input shaped as
// the worst the parser meets, built at the largest realistic size or a multiple
// of it, and the parse to time. Any thread; the cases use no event loop.
#pragma once

#include <QString>
#include <functional>
#include <vector>

struct TParserCase {
  QString Parser;     // what is parsed
  QString Realistic;  // the largest realistic input, in words
  // Builds the input at scale (1: realistic size) and returns one parse of it,
  // which answers false when the parser did not give the expected result.
  std::function<std::function<bool()>(int Scale)> Prepare;
};

std::vector<TParserCase> ParserCases();
