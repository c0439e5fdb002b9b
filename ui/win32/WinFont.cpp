#include "ui/win32/WinFont.h"

#include <vector>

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

HFONT SharedDesignFont(const TFontSpec& AFont, int ADpi) {
  struct TEntry {
    TFontSpec Font;
    int Dpi;
    TGdi<HFONT> Handle;
  };
  // A few entries at most (the form font, a header or two, a link), so a list will do.
  static std::vector<TEntry> fonts;
  for (const TEntry& entry : fonts)
    if (entry.Dpi == ADpi && entry.Font == AFont) return entry.Handle.get();
  TGdi<HFONT> handle = CreateDesignFont(AFont, ADpi);
  HFONT result = handle.get();
  // A font the system refused is asked for again next time rather than kept as none.
  if (result) fonts.push_back(TEntry{AFont, ADpi, std::move(handle)});
  return result;
}
