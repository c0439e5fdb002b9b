// The Windows edition's XML reader: XmlLite (xmllite.dll, part of Windows),
// loaded from the system folder on first use. Its empty elements are reported
// as a start followed by an end, as the interface's callers expect.
#pragma once

#include "content/IXmlReader.h"

class TXmlLiteReaderFactory final : public IXmlReaderFactory {
 public:
  // Raise EOSError when xmllite.dll cannot be loaded or refuses the document.
  std::unique_ptr<IXmlReader> CreateReader(const std::string& ADocument) override;
  bool IsWellFormed(const std::string& ADocument) override;
};
