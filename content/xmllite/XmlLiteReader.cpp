/*
 * Turns the cursor's flat run of nodes into reading by element: step to the next start, then take
 * its text, skip it whole or step on into its children. Every step moves the one cursor forward
 * and nothing goes back. The well-formedness check drives the same reader over the whole document
 * and judges by its error flag.
 */
#include "content/xmllite/XmlLiteReader.h"

#include "content/xmllite/XmlLiteCursor.h"

namespace {

using xmllite::TNode;

class TXmlLiteReader final : public IXmlReader {
 public:
  explicit TXmlLiteReader(const std::string& ADocument) : FCursor(ADocument) {}

  bool ReadNextStartElement() override {
    for (;;) {
      switch (FCursor.Next()) {
        case TNode::Start:
          return true;
        case TNode::End:
        case TNode::Finished:
          return false;
        default:
          break;
      }
    }
  }

  std::string Name() const override { return FCursor.Name(); }

  // Nodes such as comments are passed over, so the text around them joins up: a<!--x-->b gives ab.
  // AText is assigned only at the element's end; a child element or an early finish leaves it as
  // it was.
  bool ReadElementText(std::string& AText) override {
    std::string text;
    for (;;) {
      switch (FCursor.Next()) {
        case TNode::Text:
          text += FCursor.Text();
          break;
        case TNode::End:
          AText = std::move(text);
          return true;
        case TNode::Start:
        case TNode::Finished:
          FError = true;
          return false;
        case TNode::Other:
          break;
      }
    }
  }

  // Depth begins at 1 because the element's own start is already consumed. After <a>, the rest
  // <b/></a> counts 2, 1, 0; this relies on the cursor giving empty elements an end too.
  void SkipCurrentElement() override {
    for (int depth = 1; depth > 0;) {
      switch (FCursor.Next()) {
        case TNode::Start:
          ++depth;
          break;
        case TNode::End:
          --depth;
          break;
        case TNode::Finished:
          return;
        default:
          break;
      }
    }
  }

  // A text that held an element stops the reading as a fault of the document would.
  bool HasError() const override { return FError || FCursor.HasError(); }

 private:
  xmllite::TCursor FCursor;
  bool FError = false;
};

}  // namespace

std::unique_ptr<IXmlReader> TXmlLiteReaderFactory::CreateReader(const std::string& ADocument) {
  return std::make_unique<TXmlLiteReader>(ADocument);
}

bool TXmlLiteReaderFactory::IsWellFormed(const std::string& ADocument) {
  TXmlLiteReader reader(ADocument);
  // One document element, read to the document's end: XmlLite leaves a
  // document without any to its caller.
  if (!reader.ReadNextStartElement()) return false;
  reader.SkipCurrentElement();
  while (!reader.HasError() && reader.ReadNextStartElement()) reader.SkipCurrentElement();
  // The loop ends alike at the document's end and at a fault; only the flag tells them apart.
  return !reader.HasError();
}

IXmlReaderFactory& NativeXmlReaderFactory() {
  static TXmlLiteReaderFactory factory;
  return factory;
}
