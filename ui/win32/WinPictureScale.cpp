/*
 * Resamples pictures in two passes, across and then down, which costs far less than weighing a
 * whole block of source pixels for each target pixel. Taps works out the weights of one axis once,
 * and ScalePixels applies them to every row and column. ScaledBitmap wraps this for GDI: it reads
 * the picture's pixels, scales them and copies them into a new DIB section.
 */
#include "ui/win32/WinPictureScale.h"

#include <algorithm>
#include <cmath>

namespace {

// The run of source pixels behind one target pixel: Weights[i] belongs to source pixel From + i,
// and the weights add up to 1.
struct TTap {
  int From = 0;
  std::vector<float> Weights;
};

// For each target pixel, the source pixels it takes and their weights.
std::vector<TTap> Taps(int ASource, int ATarget) {
  const double scale = static_cast<double>(ATarget) / ASource;
  // The tent's half width in source pixels: 1 when enlarging, and wider when reducing, such as 2
  // at half size, so that no source pixel is skipped.
  const double support = std::max(1.0, 1.0 / scale);
  std::vector<TTap> taps(static_cast<std::size_t>(ATarget));
  for (int x = 0; x < ATarget; ++x) {
    // Pixel centres lie at half positions. From 4 pixels to 2, target 0 has its centre at 0.5 and
    // takes sources 0 to 2 with weights 0.75, 0.75 and 0.25, which become about 0.43, 0.43 and
    // 0.14 once divided by their total of 1.75.
    const double centre = (x + 0.5) / scale - 0.5;
    const int from = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
    const int to = std::min(ASource - 1, static_cast<int>(std::ceil(centre + support)) - 1);
    TTap& tap = taps[static_cast<std::size_t>(x)];
    tap.From = from;
    double total = 0;
    for (int s = from; s <= to; ++s) {
      const double weight = std::max(0.0, 1.0 - std::abs(s - centre) / support);
      tap.Weights.push_back(static_cast<float>(weight));
      total += weight;
    }
    if (total <= 0) {
      // Past the edge: the nearest pixel.
      tap.From = std::clamp(static_cast<int>(std::lround(centre)), 0, ASource - 1);
      tap.Weights.assign(1, 1.0f);
      total = 1;
    }
    // At the edges part of the tent falls outside the picture; dividing by the total keeps the
    // border from darkening.
    for (float& weight : tap.Weights) weight = static_cast<float>(weight / total);
  }
  return taps;
}

}  // namespace

// ASource must hold AWidth x AHeight pixels, which is not checked. All four channels get the same
// weights, so a premultiplied colour that does not exceed its alpha stays that way.
std::vector<std::uint32_t> ScalePixels(const std::vector<std::uint32_t>& ASource, int AWidth, int AHeight,
                                       int ANewWidth, int ANewHeight) {
  if (AWidth <= 0 || AHeight <= 0 || ANewWidth <= 0 || ANewHeight <= 0) return {};
  if (AWidth == ANewWidth && AHeight == ANewHeight) return ASource;
  // Rows first, then columns, on the four channels as floats.
  const std::vector<TTap> across = Taps(AWidth, ANewWidth), down = Taps(AHeight, ANewHeight);
  // Kept as floats so that rounding happens once, after the second pass.
  std::vector<float> rows(static_cast<std::size_t>(ANewWidth) * AHeight * 4);
  for (int y = 0; y < AHeight; ++y) {
    for (int x = 0; x < ANewWidth; ++x) {
      const TTap& tap = across[static_cast<std::size_t>(x)];
      float* out = &rows[(static_cast<std::size_t>(y) * ANewWidth + x) * 4];
      for (std::size_t i = 0; i < tap.Weights.size(); ++i) {
        const std::uint32_t pixel = ASource[static_cast<std::size_t>(y) * AWidth + tap.From + i];
        for (int c = 0; c < 4; ++c) out[c] += tap.Weights[i] * static_cast<float>((pixel >> (8 * c)) & 0xFF);
      }
    }
  }
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(ANewWidth) * ANewHeight);
  for (int y = 0; y < ANewHeight; ++y) {
    const TTap& tap = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < ANewWidth; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (std::size_t i = 0; i < tap.Weights.size(); ++i) {
        const float* in = &rows[(static_cast<std::size_t>(tap.From + i) * ANewWidth + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += tap.Weights[i] * in[c];
      }
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c)
        pixel |= static_cast<std::uint32_t>(std::clamp(std::lround(sum[c]), 0L, 255L)) << (8 * c);
      scaled[static_cast<std::size_t>(y) * ANewWidth + x] = pixel;
    }
  }
  return scaled;
}

TGdi<HBITMAP> ScaledBitmap(const TWinPicture& APicture, int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = APicture.Width();
  // A negative height asks for the rows top-down, the order in which ScalePixels reads and returns
  // them.
  info.bmiHeader.biHeight = -APicture.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> source(static_cast<std::size_t>(APicture.Width()) * APicture.Height());
  {
    TWindowDC screen(nullptr);
    if (!GetDIBits(screen.Get(), APicture.Bitmap(), 0, static_cast<UINT>(APicture.Height()), source.data(), &info,
                   DIB_RGB_COLORS))
      return nullptr;
  }
  const std::vector<std::uint32_t> scaled = ScalePixels(source, APicture.Width(), APicture.Height(), AWidth, AHeight);
  info.bmiHeader.biWidth = AWidth;
  info.bmiHeader.biHeight = -AHeight;
  void* bits = nullptr;
  TGdi<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return nullptr;
  // Rows of 32-bit pixels have no padding, so the pixels can be copied as one block.
  std::copy(scaled.begin(), scaled.end(), static_cast<std::uint32_t*>(bits));
  GdiFlush();
  return bitmap;
}
