// Where the wizard's controls sit as designed: pixels at 96 dots per inch,
// relative to their page, and the form's own size before the first page
// switch. Every edition lays its controls out from these, and the page heights
// are measured from them.
#pragma once

#include "ui/Controls.h"

namespace FormDesign {

inline constexpr int kClientWidth = 534;
// The page controls' heights until the first page switch sizes the window.
inline constexpr int kTopHeight = 304;
inline constexpr int kBottomHeight = 207;

// Top pages.
inline constexpr TBounds kStartLogo{50, 15, 106, 106};  // iMainLogo, iLogoProgress
inline constexpr TBounds kHeader{172, 15, 273, 23};     // lbHeader, lblHeaderProgress
inline constexpr TBounds kImage2{3, 10, 110, 110};
inline constexpr TBounds kUpdateMainLabel{119, 19, 389, 36};
inline constexpr TBounds kReleaseNotesLink{119, 74, 389, 23};
// The banner images are aligned to their page's top with these side margins.
inline constexpr int kBannerHeight = 175;
inline constexpr TMargins kPromoImageMargins{1, 0, 15, 0};
inline constexpr TMargins kOnlineAdMargins{5, 0, 21, 0};

// Bottom pages.
inline constexpr TBounds kLicenseBox{50, 94, 20, 20};
inline constexpr TBounds kServiceLevelBox{50, 114, 20, 20};
inline constexpr TBounds kDownloadButton{157, 161, 226, 28};
inline constexpr TBounds kGauge{7, 21, 510, 30};
inline constexpr TBounds kMarquee{7, 21, 508, 30};
inline constexpr TBounds kUpdateButton{160, 0, 220, 28};
inline constexpr TBounds kUpdateCancelButton{386, 0, 122, 28};

// A progress page's cancel button: right-aligned with its bar, 7 pixels below it.
constexpr TBounds CancelButtonBelow(const TBounds& ABar) {
  return TBounds{ABar.Left + ABar.Width - 125, ABar.Top + ABar.Height + 7, 125, 28};
}

}  // namespace FormDesign
