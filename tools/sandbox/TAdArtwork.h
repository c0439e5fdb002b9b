// The sandbox's ad banners: 500 x 175 PNG pictures painted at start-up, each
// plainly labelled "Sandbox ad N". Needs a QGuiApplication (fonts).
#pragma once

#include <string>

class TAdArtwork {
 public:
  static constexpr int kAdCount = 3;
  // PNG bytes of ad 1..kAdCount.
  static std::string Banner(int ad);
  // A transparent 1 x 1 PNG, the view-counting picture.
  static std::string Pixel();
};
