// The design-to-device conversions, which only the Win32 backend makes (Qt
// scales by itself); the layout cases both backends share are in
// tests/ui_contract/LayoutContract.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/win32/WinDpi.h"
#include "ui/win32/WinFont.h"

namespace {

// Wine answers 96 dots per inch, so larger screens are shown through the
// conversions the controls use for every position, size and font.
TEST(Dpi, DesignPixelsScaleToTheScreenAndComeBackUnchanged) {
  const struct {
    int Dpi;
    RECT Device;
    int CharacterHeight;
  } cases[] = {
      {96, {7, 2, 517, 19}, -11},
      {120, {9, 3, 647, 24}, -14},   // 8.75, 2.5, 637.5 and 21.25 rounded
      {144, {11, 3, 776, 29}, -17},  // 10.5, 3, 765 and 25.5 rounded
      {192, {14, 4, 1034, 38}, -22},
  };
  const TBounds design{7, 2, 510, 17};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    const RECT device = ToDevice(design, c.Dpi);
    EXPECT_EQ(device.left, c.Device.left);
    EXPECT_EQ(device.top, c.Device.top);
    EXPECT_EQ(device.right, c.Device.right);
    EXPECT_EQ(device.bottom, c.Device.bottom);
    EXPECT_EQ(ToDesign(device, c.Dpi), design);
    LOGFONTW font{};
    GetObjectW(CreateDesignFont({"Tahoma", -11, false, false}, c.Dpi).get(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, c.CharacterHeight);
  }
  // Every design value survives the way there and back at a scale of at least one.
  for (const int dpi : {96, 120, 144, 168, 192, 240})
    for (int value = 0; value <= 1000; ++value) ASSERT_EQ(ToDesign(ToDevice(value, dpi), dpi), value) << dpi;
}

}  // namespace
