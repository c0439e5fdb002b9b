/*
 * The system progress bar runs the animation itself once the constructor has switched it on;
 * Restyle only chooses between the theme's colours and the skin's, and can be repeated whenever
 * the skin changes.
 */
#include "ui/win32/WinMarquee.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "ui/win32/WinSkin.h"

TWinMarquee::TWinMarquee(TWinPlace APlace, const std::string& AName) : TWinControl(APlace) {
  Make(PROGRESS_CLASSW, PBS_MARQUEE, 0, AName, false);
  // Moves one step every 30 ms.
  SendMessageW(Window(), PBM_SETMARQUEE, TRUE, 30);
}

void TWinMarquee::Restyle() {
  HWND window = Window();
  const TSkinQuery gauge{FCore.SkinSection(), FCore.Name(), {}, {}};
  const TSkinQuery chunk{FCore.SkinSection(), FCore.Name(), "chunk", {}};
  const std::vector<TSkinColour> stops = TWinSkin::Styles(FCore.SkinSection())
                                             ? TWinSkin::Sheet().Colours(chunk, {"background-color", "background"})
                                             : std::vector<TSkinColour>{};
  // Without skin colours the theme returns and both colours go back to their defaults, which
  // undoes an earlier skin.
  if (stops.empty()) {
    SetWindowTheme(window, nullptr, nullptr);
    SendMessageW(window, PBM_SETBARCOLOR, 0, CLR_DEFAULT);
    SendMessageW(window, PBM_SETBKCOLOR, 0, CLR_DEFAULT);
  } else {
    // A themed bar draws in the theme's colours only.
    SetWindowTheme(window, L"", L"");
    // The bar takes a single colour, so a gradient is reduced to its last stop.
    SendMessageW(window, PBM_SETBARCOLOR, 0, ToColorRef(stops.back()));
    SendMessageW(window, PBM_SETBKCOLOR, 0, TWinSkin::Background(gauge).value_or(CLR_DEFAULT));
  }
  InvalidateShown(window, TRUE);
}
