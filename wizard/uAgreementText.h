// The text rules of the agreement viewer: a web page's line tags turned into
// line breaks. Pure functions of their arguments (UTF-8, searched byte by
// byte, which finds in valid UTF-8 exactly the matches a search by
// characters would), linear in the text; any thread.
#pragma once

#include <string>

// ASource with every occurrence of APattern replaced, searched left to right and
// case-sensitively, going on behind each match (matches never overlap). An empty
// pattern leaves the text as it is.
std::string ReplaceAllOccurrences(const std::string& ASource, const std::string& APattern,
                                  const std::string& AReplacement);

// The text the viewer shows for AText: "<br/> " becomes CR LF, "<p>" two of
// them and "</p>" goes, in that order; every other tag and entity stays.
std::string AgreementPlainText(const std::string& AText);
