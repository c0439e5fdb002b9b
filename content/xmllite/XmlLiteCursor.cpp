#include "content/xmllite/XmlLiteCursor.h"

#include <objbase.h>
#include <shlwapi.h>
#include <windows.h>
#include <xmllite.h>

#include "platform/Exception.h"
#include "platform/win32/WinText.h"

namespace xmllite {
namespace {

using TCreateXmlReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// From the system folder by its full path, never from the program's folder or
// the current one, where anybody could have put a xmllite.dll of their own.
TCreateXmlReader CreateXmlReaderEntry() {
  static const TCreateXmlReader entry = []() -> TCreateXmlReader {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(system, length) + L"\\xmllite.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return nullptr;
    return reinterpret_cast<TCreateXmlReader>(reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
  }();
  return entry;
}

}  // namespace

struct TCursor::TState {
  IStream* Input = nullptr;
  ::IXmlReader* Reader = nullptr;
  ~TState() {
    // The reader lets go of its input before the input goes.
    if (Reader) {
      Reader->SetInput(nullptr);
      Reader->Release();
    }
    if (Input) Input->Release();
  }
};

TCursor::TCursor(const std::string& ADocument) : FState(std::make_unique<TState>()) {
  const TCreateXmlReader create = CreateXmlReaderEntry();
  if (!create) throw EOSError("xmllite.dll cannot be loaded", static_cast<int>(GetLastError()));
  if (ADocument.size() > 0xFFFFFFFFu) throw EOSError("The XML document is too large", ERROR_NOT_ENOUGH_MEMORY);
  // A stream over a copy of the bytes: XmlLite detects the encoding from the
  // byte-order mark or the declaration itself, UTF-8 without either.
  FState->Input =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(ADocument.data()), static_cast<UINT>(ADocument.size()));
  if (!FState->Input) throw EOSError("No memory stream for the XML document", ERROR_NOT_ENOUGH_MEMORY);
  HRESULT result = create(__uuidof(::IXmlReader), reinterpret_cast<void**>(&FState->Reader), nullptr);
  if (SUCCEEDED(result)) result = FState->Reader->SetInput(FState->Input);
  if (FAILED(result)) throw EOSError("XmlLite refuses the XML document", static_cast<int>(result));
}

TCursor::~TCursor() = default;

TNode TCursor::Next() {
  if (FError || FFinished) return TNode::Finished;
  if (FEmptyPending) {
    FEmptyPending = false;
    return TNode::End;
  }
  XmlNodeType type = XmlNodeType_None;
  const HRESULT result = FState->Reader->Read(&type);
  if (result != S_OK) {
    // S_FALSE is the document's end, anything else a fault in it.
    FFinished = true;
    FError = result != S_FALSE;
    return TNode::Finished;
  }
  switch (type) {
    case XmlNodeType_Element: {
      const WCHAR* name = nullptr;
      UINT length = 0;
      if (FAILED(FState->Reader->GetQualifiedName(&name, &length))) {
        FError = true;
        return TNode::Finished;
      }
      FName = WideToUtf8(std::wstring_view(name, length));
      FEmptyPending = FState->Reader->IsEmptyElement() != FALSE;
      return TNode::Start;
    }
    case XmlNodeType_EndElement:
      return TNode::End;
    case XmlNodeType_Text:
    case XmlNodeType_CDATA:
    case XmlNodeType_Whitespace:
      return TNode::Text;
    default:
      return TNode::Other;
  }
}

std::string TCursor::Text() const {
  const WCHAR* value = nullptr;
  UINT length = 0;
  if (FAILED(FState->Reader->GetValue(&value, &length))) return {};
  return WideToUtf8(std::wstring_view(value, length));
}

}  // namespace xmllite
