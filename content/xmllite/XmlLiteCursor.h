// XmlLite's node walk behind a header without Windows headers: xmllite.h
// declares a COM interface named like the core's IXmlReader, so the two never
// meet in one file. Empty elements come out as a start followed by an end.
#pragma once

#include <memory>
#include <string>

namespace xmllite {

enum class TNode { Start, End, Text, Other, Finished };

class TCursor {
 public:
  // Over a copy of ADocument; raises EOSError when xmllite.dll cannot be
  // loaded or refuses the input.
  explicit TCursor(const std::string& ADocument);
  ~TCursor();
  TCursor(const TCursor&) = delete;
  TCursor& operator=(const TCursor&) = delete;

  // The next node; Finished at the document's end and, for good, after a fault.
  TNode Next();
  // The qualified name of the last start, UTF-8.
  const std::string& Name() const { return FName; }
  // The value of the current text, CDATA or white-space node, UTF-8.
  std::string Text() const;
  bool HasError() const { return FError; }

 private:
  struct TState;
  std::unique_ptr<TState> FState;
  std::string FName;
  bool FEmptyPending = false;
  bool FFinished = false;
  bool FError = false;
};

}  // namespace xmllite
