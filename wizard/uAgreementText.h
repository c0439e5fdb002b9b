// The text rules of the agreement viewer: a web page's line tags turned into
// line breaks. Pure functions of their arguments, linear in the text; any thread.
#pragma once

#include <QString>

// ASource with every occurrence of APattern replaced, searched left to right and
// case-sensitively, going on behind each match (matches never overlap). An empty
// pattern leaves the text as it is.
QString ReplaceAllOccurrences(const QString& ASource, const QString& APattern, const QString& AReplacement);

// The text the viewer shows for AText: "<br/> " becomes CR LF, "<p>" two of
// them and "</p>" goes, in that order; every other tag and entity stays.
QString AgreementPlainText(const QString& AText);
