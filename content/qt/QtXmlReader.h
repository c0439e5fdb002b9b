// The Linux edition's XML reader: Qt's stream reader over a private copy of
// the document.
#pragma once

#include <QByteArray>
#include <QXmlStreamReader>

#include "content/IXmlReader.h"

class TQtXmlReader final : public IXmlReader {
 public:
  explicit TQtXmlReader(const std::string& ADocument);
  bool ReadNextStartElement() override { return FReader.readNextStartElement(); }
  std::string Name() const override { return FReader.qualifiedName().toString().toStdString(); }
  bool ReadElementText(std::string& AText) override;
  void SkipCurrentElement() override { FReader.skipCurrentElement(); }
  bool HasError() const override { return FReader.hasError(); }

 private:
  // The reader reads from this array, which must outlive it.
  const QByteArray FDocument;
  QXmlStreamReader FReader;
};

class TQtXmlReaderFactory final : public IXmlReaderFactory {
 public:
  std::unique_ptr<IXmlReader> CreateReader(const std::string& ADocument) override;
  bool IsWellFormed(const std::string& ADocument) override;
};
