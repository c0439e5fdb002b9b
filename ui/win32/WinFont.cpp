#include "ui/win32/WinFont.h"

#include "platform/win32/WinText.h"
#include "ui/win32/WinDpi.h"

TGdi<HFONT> CreateDesignFont(const TFontSpec& AFont, int ADpi) {
  // LOGFONT reads the sign the same way: negative for the character height, positive for the cell.
  const int height = AFont.Height < 0 ? -ToDevice(-AFont.Height, ADpi) : ToDevice(AFont.Height, ADpi);
  const std::wstring family = Utf8ToWide(AFont.Family);
  return TGdi<HFONT>(CreateFontW(height, 0, 0, 0, AFont.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                                 AFont.Underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str()));
}
