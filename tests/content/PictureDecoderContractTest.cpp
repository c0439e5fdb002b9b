// What every picture decoder behind IPictureDecoder must do, written once:
// the same table of PNG files (and of bytes that are none) runs natively over
// Qt's decoder and, cross-built, under Wine over the Windows Imaging
// Component, with one expected result per file. The files are made here, so
// that each one differs from a good file in the one way its case names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "platform/Picture.h"
#include "platform/Resources.h"

#ifdef _WIN32
#include <windows.h>

#include "ui/win32/WicPictureDecoder.h"
using TEditionDecoder = TWicPictureDecoder;
#else
#include "ui/qt/QtPictureDecoder.h"
using TEditionDecoder = TQtPictureDecoder;
#endif

namespace {

void PutBig32(std::string& AOut, std::uint32_t AValue) {
  for (int shift = 24; shift >= 0; shift -= 8) AOut += static_cast<char>((AValue >> shift) & 0xFF);
}

std::uint32_t Crc32(const std::string& ABytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : ABytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string Chunk(const std::string& AType, const std::string& AData, bool ABadCrc = false) {
  std::string chunk;
  PutBig32(chunk, static_cast<std::uint32_t>(AData.size()));
  const std::string body = AType + AData;
  chunk += body;
  PutBig32(chunk, Crc32(body) ^ (ABadCrc ? 1u : 0u));
  return chunk;
}

// A zlib stream of stored blocks: no compression to get wrong.
std::string Zlib(const std::string& AData) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(65535, AData.size() - at);
    const bool last = at + length == AData.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out += AData.substr(at, length);
    at += length;
  } while (at < AData.size());
  std::uint32_t a = 1, b = 0;
  for (const char c : AData) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, (b << 16) | a);
  return out;
}

struct TPng {
  std::uint32_t Width = 1, Height = 1;
  int BitDepth = 8, ColourType = 6;  // 6: RGBA, 2: RGB, 0: grey, 3: palette
  bool Interlaced = false;
  bool BadHeaderCrc = false;
  std::size_t DataShortBy = 0;  // bytes missing from the end of the pixel data
  std::string Before;           // chunks between the header and the data
  std::size_t CutAt = 0;        // the file ends after this many bytes; 0: whole

  int Channels() const { return ColourType == 6 ? 4 : ColourType == 2 ? 3 : 1; }
  // One filter byte and the pixels of each row of an image AWidth x AHeight.
  std::size_t RowsBytes(std::uint32_t AWidth, std::uint32_t AHeight) const {
    if (AWidth == 0 || AHeight == 0) return 0;
    const std::size_t bits = static_cast<std::size_t>(AWidth) * Channels() * BitDepth;
    return AHeight * (1 + (bits + 7) / 8);
  }
  std::size_t PixelBytes() const {
    if (!Interlaced) return RowsBytes(Width, Height);
    // The seven passes of Adam7, each an image of its own.
    const int startX[] = {0, 4, 0, 2, 0, 1, 0}, startY[] = {0, 0, 4, 0, 2, 0, 1};
    const int stepX[] = {8, 8, 4, 4, 2, 2, 1}, stepY[] = {8, 8, 8, 4, 4, 2, 2};
    std::size_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
      const std::uint32_t w =
          Width > static_cast<std::uint32_t>(startX[pass]) ? (Width - startX[pass] + stepX[pass] - 1) / stepX[pass] : 0;
      const std::uint32_t h = Height > static_cast<std::uint32_t>(startY[pass])
                                  ? (Height - startY[pass] + stepY[pass] - 1) / stepY[pass]
                                  : 0;
      total += RowsBytes(w, h);
    }
    return total;
  }
  std::string Bytes() const {
    std::string file = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, Width);
    PutBig32(header, Height);
    header += static_cast<char>(BitDepth);
    header += static_cast<char>(ColourType);
    header += std::string(2, '\0');
    header += static_cast<char>(Interlaced ? 1 : 0);
    file += Chunk("IHDR", header, BadHeaderCrc);
    if (ColourType == 3) file += Chunk("PLTE", std::string("\xff\0\0\0\xff\0\0\0\xff", 9));
    file += Before;
    // Grey-to-white pixels, every row unfiltered (its filter byte 0 included).
    const std::size_t size = PixelBytes();
    std::string pixels(size - std::min<std::size_t>(size, DataShortBy), '\0');
    file += Chunk("IDAT", Zlib(pixels));
    file += Chunk("IEND", "");
    return CutAt ? file.substr(0, CutAt) : file;
  }
};

// "W x H" of the decoded picture, or "none" when the decoder refuses the bytes.
std::string Decode(const std::string& ABytes) {
  TEditionDecoder decoder;
  try {
    const TPictureRef picture = decoder.DecodePng(ABytes);
    if (!picture) return "null";
    return std::to_string(picture->Width()) + " x " + std::to_string(picture->Height());
  } catch (const EInvalidGraphic&) {
    return "none";
  }
}

bool UnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

TPng With(void (*AChange)(TPng&)) {
  TPng png;
  AChange(png);
  return png;
}

// A one-pixel, 24-bit Windows bitmap: a picture every decoder knows, but no PNG.
std::string Bmp1x1() {
  const auto little32 = [](std::uint32_t AValue) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((AValue >> shift) & 0xFF);
    return out;
  };
  std::string bmp = "BM" + little32(58) + little32(0) + little32(54);
  bmp += little32(40) + little32(1) + little32(1) + std::string("\x01\0\x18\0", 4) + little32(0) + little32(4) +
         little32(2835) + little32(2835) + little32(0) + little32(0);
  return bmp + std::string("\0\0\xff\0", 4);
}

TEST(PictureDecoderContract, PicturesDecodeAlikeOnEveryDecoder) {
  const std::string good = TPng{}.Bytes();
  const struct {
    const char* What;
    std::string Bytes;
    const char* Expected;
    // Why Wine's imaging component, not Windows' own, reads it otherwise.
    const char* WineDiffers = nullptr;
  } cases[] = {
      // what decodes
      {"RGBA 1 x 1", good, "1 x 1"},
      {"RGB 3 x 2", With([](TPng& p) { p.Width = 3, p.Height = 2, p.ColourType = 2; }).Bytes(), "3 x 2"},
      {"grey 2 x 5", With([](TPng& p) { p.Width = 2, p.Height = 5, p.ColourType = 0; }).Bytes(), "2 x 5"},
      {"grey, one bit 9 x 3",
       With([](TPng& p) { p.Width = 9, p.Height = 3, p.ColourType = 0, p.BitDepth = 1; }).Bytes(), "9 x 3"},
      {"palette 4 x 1", With([](TPng& p) { p.Width = 4, p.ColourType = 3; }).Bytes(), "4 x 1"},
      {"RGBA, 16 bits 3 x 3", With([](TPng& p) { p.Width = 3, p.Height = 3, p.BitDepth = 16; }).Bytes(), "3 x 3"},
      {"interlaced 5 x 5", With([](TPng& p) { p.Width = 5, p.Height = 5, p.Interlaced = true; }).Bytes(), "5 x 5"},
      {"a banner's size, 468 x 60", With([](TPng& p) { p.Width = 468, p.Height = 60; }).Bytes(), "468 x 60"},
      {"text chunk before the data",
       With([](TPng& p) { p.Before = Chunk("tEXt", std::string("Comment\0made here", 17)); }).Bytes(), "1 x 1"},
      {"unknown ancillary chunk", With([](TPng& p) { p.Before = Chunk("zzZz", "anything"); }).Bytes(), "1 x 1"},
      {"the program's own logo", LoadResourceBytes("WELCOME"), "104 x 104"},
      // what does not
      {"empty", "", "none"},
      {"text", "not a picture at all", "none"},
      {"GIF",
       std::string(
           "GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02D\x01\0;",
           43),
       "none"},
      {"signature only", good.substr(0, 8), "none"},
      {"cut inside the header", good.substr(0, 20), "none"},
      {"cut inside the data", With([](TPng& p) { p.Width = 64, p.Height = 64, p.CutAt = 300; }).Bytes(), "none"},
      {"header with a wrong checksum", With([](TPng& p) { p.BadHeaderCrc = true; }).Bytes(), "none",
       "Wine's PNG decoder does not check chunk checksums"},
      {"zero width", With([](TPng& p) { p.Width = 0; }).Bytes(), "none"},
      {"RGB in 4 bits, which PNG does not allow", With([](TPng& p) { p.ColourType = 2, p.BitDepth = 4; }).Bytes(),
       "none"},
      {"unknown critical chunk", With([](TPng& p) { p.Before = Chunk("ZZZZ", "anything"); }).Bytes(), "none"},
      {"palette picture without its palette",
       [] {
         std::string bytes = With([](TPng& p) { p.ColourType = 3; }).Bytes();
         const std::size_t plte = bytes.find("PLTE") - 4;
         return bytes.erase(plte, 12 + 9);
       }(),
       "none"},
      {"a picture, but BMP", Bmp1x1(), "none"},
      {"dimensions far beyond its data", With([](TPng& p) {
                                           p.Width = 100000, p.Height = 100000;
                                           p.DataShortBy = p.PixelBytes() - 100;
                                         }).Bytes(),
       "none"},
  };
  for (const auto& c : cases) {
    if (c.WineDiffers && UnderWine()) {
      std::printf("not under Wine: %s (%s)\n", c.What, c.WineDiffers);
      continue;
    }
    EXPECT_EQ(Decode(c.Bytes), c.Expected) << c.What;
  }
}

// Pictures arrive on the ad and download workers' threads.
TEST(PictureDecoderContract, APictureDecodesOnAWorkerThreadAsOnTheMainOne) {
  const std::string png = With([](TPng& p) { p.Width = 3, p.Height = 2; }).Bytes();
  std::string onWorker;
  std::thread worker([&] { onWorker = Decode(png); });
  worker.join();
  EXPECT_EQ(onWorker, "3 x 2");
  EXPECT_EQ(Decode(png), onWorker);
}

}  // namespace
