#include "content/qt/QtXmlReader.h"

TQtXmlReader::TQtXmlReader(const std::string& ADocument)
    : FDocument(QByteArray::fromStdString(ADocument)), FReader(FDocument) {}

bool TQtXmlReader::ReadElementText(std::string& AText) {
  const QString text = FReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
  if (FReader.hasError()) return false;
  AText = text.toStdString();
  return true;
}

std::unique_ptr<IXmlReader> TQtXmlReaderFactory::CreateReader(const std::string& ADocument) {
  return std::make_unique<TQtXmlReader>(ADocument);
}

bool TQtXmlReaderFactory::IsWellFormed(const std::string& ADocument) {
  QXmlStreamReader check(QByteArray::fromStdString(ADocument));
  while (!check.atEnd()) {
    // XmlLite refuses a document type declaration, and with it the entities it
    // could declare; the Linux edition reads no more than the Windows one.
    if (check.readNext() == QXmlStreamReader::DTD) return false;
  }
  return !check.hasError();
}

IXmlReaderFactory& NativeXmlReaderFactory() {
  static TQtXmlReaderFactory factory;
  return factory;
}
