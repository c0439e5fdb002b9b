// The reseller's tool on either edition: UTF-8 arguments, the edition's XML
// reader and picture decoder.
#include <iostream>
#include <string>
#include <vector>

#include "content/IXmlReader.h"
#include "tools/cobrand/CobrandTool.h"

#ifdef _WIN32
#include "platform/win32/WinText.h"
#include "ui/win32/WicPictureDecoder.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(WideToUtf8(argv[i]));
  TWicPictureDecoder pictures;
#else
#include "ui/qt/QtPictureDecoder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  TQtPictureDecoder pictures;
#endif
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  return cobrand::RunCobrand(args, std::cout, std::cerr, pictures);
}
