// How high each page control stands for its active page; the window's client
// height is the sum of the two. Pure functions of the pages and their controls'
// bounds, so every edition sizes its window the same way.
#pragma once

#include "ui/Controls.h"

enum class TTopPage { tsMain, tsProgressTop, tsPromo, tsUpdate, tsOnlineAdds, None };
enum class TBottomPage { tsInput, tsProgress, tsProgressMarq, tsUpdateBottom, None };

// Space kept below the lowest control of a page.
inline constexpr int kPageBottomMargin = 18;

// The lowest controls the heights are measured from, as they stand now.
struct TPageControlsBounds {
  TBounds Image2;
  TBounds DownloadButton;
  TBounds CancelButton;
  TBounds Marquee;
  TBounds MarqueeCancelButton;
  bool MarqueeCancelVisible = true;
  TBounds UpdateCancelButton;
};

// The designed bounds, the marquee page's cancel button visible.
TPageControlsBounds DesignedPageControlsBounds();

// 0 for a page the table does not know.
int TopPageHeight(TTopPage APage, const TPageControlsBounds& AControls);
// ACurrentHeight, the bottom page control's present height, for a page the
// table does not know.
int BottomPageHeight(TBottomPage APage, const TPageControlsBounds& AControls, int ACurrentHeight);
