// The ten built-in banners: 500 x 175, rounded corners left transparent so the
// page behind shows through. GUI thread.
#pragma once

#include <QImage>

namespace art {

inline constexpr int kBannerCount = 10;
inline constexpr int kBannerWidth = 500;
inline constexpr int kBannerHeight = 175;

// number: 1..kBannerCount.
QImage RenderBanner(int number);

}  // namespace art
