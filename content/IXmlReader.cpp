/*
 * Keeps the installed reader factory in one atomic pointer, so installing swaps it in a single
 * step and returns the previous one.
 */
#include "content/IXmlReader.h"

#include <atomic>

#include "platform/Exception.h"

namespace {
std::atomic<IXmlReaderFactory*> gFactory{nullptr};
}  // namespace

IXmlReaderFactory& XmlReaderFactory() {
  IXmlReaderFactory* factory = gFactory.load();
  if (!factory) throw EInvalidOperation("No XML reader is installed");
  return *factory;
}

IXmlReaderFactory* SetXmlReaderFactory(IXmlReaderFactory* AFactory) { return gFactory.exchange(AFactory); }
