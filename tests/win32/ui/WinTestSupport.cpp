/*
 * Drives real windows from a test and reads back what they did. Input is posted to a window and
 * the queue is then emptied, so its effects are in place when a press or release call returns;
 * what needs longer is polled by WaitUntil, which empties the queue between looks. Drawing is
 * checked by having a window paint into a memory bitmap whose pixels are copied out and compared
 * as COLORREFs. Test pictures are encoded in memory, and resources are read from the running
 * program. The message helpers must run on the thread that owns the windows, since a queue belongs
 * to its thread.
 */
#include "WinTestSupport.h"

#include <objbase.h>
#include <wincodec.h>

#include <chrono>
#include <cstdlib>

#include "ui/win32/WinMessagePump.h"

namespace {

// Holds COM open for a scope. A successful CoInitializeEx, S_FALSE for an already initialised
// thread included, must be matched by one CoUninitialize; a failed one must not be.
class TCom {
 public:
  TCom() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TCom() {
    if (SUCCEEDED(FResult)) CoUninitialize();
  }

 private:
  HRESULT FResult;
};

// Accepts null, so cleanup can run over every pointer whichever step failed.
template <class T>
void Release(T*& APointer) {
  if (APointer) APointer->Release();
  APointer = nullptr;
}

// Builds the lParam of a key message: a repeat count of 1, the scan code from bit 16, and for a
// release bits 30 and 31, "was down" and "going up". With scan code 0x0F a press gives 0x000F0001
// and a release 0xC00F0001.
LPARAM KeyData(UINT AVirtualKey, bool AUp) {
  const UINT scanCode = MapVirtualKeyW(AVirtualKey, MAPVK_VK_TO_VSC);
  return static_cast<LPARAM>(1 | (scanCode << 16) | (AUp ? (3u << 30) : 0));
}

}  // namespace

void HandleWaitingMessages() {
  // Any result other than pmHandled ends the loop, not just an empty queue.
  while (PumpMessage(false) == TPumped::pmHandled) {
  }
}

bool WaitUntil(const std::function<bool()>& APredicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!APredicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Wakes on new input or after 50 ms. The limit matters for a condition that comes true without
    // a message to this thread, such as a change of the foreground window.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    HandleWaitingMessages();
  }
  return true;
}

std::wstring ClassOf(HWND AWindow) {
  wchar_t name[64];
  // GetClassNameW returns the length copied, 0 on failure, so a bad handle gives an empty string.
  return std::wstring(name, static_cast<std::size_t>(GetClassNameW(AWindow, name, 64)));
}

LONG_PTR StyleOf(HWND AWindow) { return GetWindowLongPtrW(AWindow, GWL_STYLE); }

void PressKey(UINT AVirtualKey) {
  PostMessageW(GetFocus(), WM_KEYDOWN, AVirtualKey, KeyData(AVirtualKey, false));
  HandleWaitingMessages();
}

void ReleaseKey(UINT AVirtualKey) {
  PostMessageW(GetFocus(), WM_KEYUP, AVirtualKey, KeyData(AVirtualKey, true));
  HandleWaitingMessages();
}

void PressMouse(HWND AWindow, int AX, int AY) {
  PostMessageW(AWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(AX, AY));
  HandleWaitingMessages();
}

void ReleaseMouse(HWND AWindow, int AX, int AY) {
  PostMessageW(AWindow, WM_LBUTTONUP, 0, MAKELPARAM(AX, AY));
  HandleWaitingMessages();
}

TSnapshot::TSnapshot(HWND AWindow) {
  RECT client;
  GetClientRect(AWindow, &client);
  FWidth = client.right;
  FHeight = client.bottom;
  // A window without area leaves FPixels empty: the counts are then 0 and At() throws.
  if (FWidth <= 0 || FHeight <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = FWidth;
  // A negative height makes the bitmap top-down, so row 0 is the top row. At 32 bits a pixel the
  // rows have no padding, and a pixel's index is simply y * width + x.
  info.bmiHeader.biHeight = -FHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  SendMessageW(AWindow, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  // GDI may batch drawing calls; without the flush the bits could be read before the drawing
  // reaches them.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  FPixels.assign(pixels, pixels + static_cast<std::size_t>(FWidth) * FHeight);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

COLORREF TSnapshot::At(int AX, int AY) const {
  // The bitmap holds 0x00RRGGBB and COLORREF is 0x00BBGGRR, so the channels are taken apart and
  // put together again: 0x00010203 becomes 0x00030201.
  const std::uint32_t pixel = FPixels.at(static_cast<std::size_t>(AY) * FWidth + AX);
  return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

int TSnapshot::CountInRow(int AY, COLORREF AColour) const {
  int count = 0;
  for (int x = 0; x < FWidth; ++x) count += At(x, AY) == AColour;
  return count;
}

int TSnapshot::Count(COLORREF AColour) const {
  int count = 0;
  for (int y = 0; y < FHeight; ++y) count += CountInRow(y, AColour);
  return count;
}

int TSnapshot::CountNear(COLORREF AColour, int ATolerance) const {
  int count = 0;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const COLORREF pixel = At(x, y);
      count += std::abs(GetRValue(pixel) - GetRValue(AColour)) <= ATolerance &&
               std::abs(GetGValue(pixel) - GetGValue(AColour)) <= ATolerance &&
               std::abs(GetBValue(pixel) - GetBValue(AColour)) <= ATolerance;
    }
  return count;
}

std::string EncodePicture(const GUID& AContainer, int AWidth, int AHeight, const std::vector<std::uint32_t>& APixels) {
  // Its destructor runs on return, after the Release calls below, so no interface outlives COM.
  TCom com;
  IWICImagingFactory* factory = nullptr;
  IWICBitmap* source = nullptr;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  std::string bytes;
  const UINT stride = static_cast<UINT>(AWidth) * 4;
  // Each step runs only if those before it succeeded, and a failure anywhere gives an empty
  // string. The frame has to be committed before its encoder.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateBitmapFromMemory(AWidth, AHeight, GUID_WICPixelFormat32bppBGRA, stride, stride * AHeight,
                                                reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(APixels.data())),
                                                &source)) &&
      SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(factory->CreateEncoder(AContainer, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(AWidth, AHeight)) && SUCCEEDED(frame->WriteSource(source, nullptr)) &&
      SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    // The memory block can be larger than what was written, so the length comes from the stream.
    // The stream frees the block when it is released.
    if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
      const void* data = GlobalLock(memory);
      bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(stat.cbSize.QuadPart));
      GlobalUnlock(memory);
    }
  }
  Release(frame);
  Release(encoder);
  Release(stream);
  Release(source);
  Release(factory);
  return bytes;
}

std::string SolidPng(int AWidth, int AHeight, COLORREF AColour) {
  // Swaps COLORREF's channel order for the encoder's and makes the pixel opaque: RGB(255, 0, 0),
  // which is 0x000000FF, becomes 0xFFFF0000.
  const std::uint32_t pixel = 0xff000000u | (GetRValue(AColour) << 16) | (GetGValue(AColour) << 8) |
                              static_cast<std::uint32_t>(GetBValue(AColour));
  return EncodePicture(GUID_ContainerFormatPng, AWidth, AHeight,
                       std::vector<std::uint32_t>(static_cast<std::size_t>(AWidth) * AHeight, pixel));
}

std::string ResourceBytes(const wchar_t* AName) {
  // A null module means the running program. A null from any step passes through to an empty
  // string. The size is explicit, so zero bytes in the data are kept.
  HRSRC info = FindResourceW(nullptr, AName, RT_RCDATA);
  HGLOBAL data = info ? LoadResource(nullptr, info) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, info)) : std::string();
}
