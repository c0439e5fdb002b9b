// A forward-only XML reader, as much of one as the co-branding body needs. Qt's
// stream reader on Linux, XmlLite on Windows. Callers hand it UTF-8 that
// NormaliseXmlDocument made (no mark, no declaration), since the engines do not
// agree on the encodings and prologs they take.
#pragma once

#include <memory>
#include <string>

class IXmlReader {
 public:
  virtual ~IXmlReader() = default;
  // Reads on to the next start element inside the current element; false at
  // the current element's end, at the end of the document or on an error.
  virtual bool ReadNextStartElement() = 0;
  // The qualified name of the current start element.
  virtual std::string Name() const = 0;
  // The current element's text (its text and CDATA nodes; "" when empty) and
  // moves behind its end. False, with HasError, when it holds an element.
  virtual bool ReadElementText(std::string& AText) = 0;
  // Moves behind the end of the current element, whatever it holds.
  virtual void SkipCurrentElement() = 0;
  virtual bool HasError() const = 0;
};

class IXmlReaderFactory {
 public:
  virtual ~IXmlReaderFactory() = default;
  virtual std::unique_ptr<IXmlReader> CreateReader(const std::string& ADocument) = 0;
  // Whether the whole document is well-formed.
  virtual bool IsWellFormed(const std::string& ADocument) = 0;
};

// The installed factory (not owned); raises EInvalidOperation when none.
IXmlReaderFactory& XmlReaderFactory();
IXmlReaderFactory* SetXmlReaderFactory(IXmlReaderFactory* AFactory);
// The edition's own reader, which its entry installs; defined by the edition's
// backend (xml_qt, xml_xmllite).
IXmlReaderFactory& NativeXmlReaderFactory();
