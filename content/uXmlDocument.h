// One reading of an XML document's bytes for every XML engine. Engines differ
// in the encodings they know (Wine's XmlLite takes neither big-endian UTF-16
// nor ISO-8859-1) and in what they allow in front of the document element, so
// the core decodes the bytes itself and hands each engine the same UTF-8 text.
#pragma once

#include <string>
#include <string_view>

// Decodes ABytes by their byte-order mark (UTF-8, UTF-16LE, UTF-16BE) or by
// the encoding their XML declaration names (UTF-8, UTF-16, ISO-8859-1,
// Windows-1252, US-ASCII), UTF-8 without either. ADocument receives the text as
// UTF-8 without mark or declaration and without the blanks in front of the
// first markup. False, ADocument untouched, when the encoding is unknown, the
// mark and the declaration disagree, a byte does not belong to the encoding or
// the declaration is malformed or not at the start.
bool NormaliseXmlDocument(std::string_view ABytes, std::string& ADocument);
