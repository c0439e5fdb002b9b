/*
 * Splits a command line in one pass, tracking open quotes and whether an argument has begun.
 */
#include "platform/Process.h"

std::vector<std::string> SplitCommandLine(const std::string& ACommandLine) {
  std::vector<std::string> args;
  std::string current;
  bool inQuotes = false;
  bool inArgument = false;  // a pair of quotes alone makes an (empty) argument
  for (const char c : ACommandLine) {
    // Quotes may open mid-argument: a"b c"d gives the single argument ab cd.
    if (c == '"') {
      inQuotes = !inQuotes;
      inArgument = true;
    } else if (!inQuotes && (c == ' ' || c == '\t')) {
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(current);
  return args;
}
