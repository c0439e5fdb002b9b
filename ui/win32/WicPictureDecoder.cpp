/*
 * Decodes a PNG through WIC into a 32-bit bitmap with premultiplied alpha. DecodePng chains
 * stream, decoder, frame and converter, and CopyPixels at the end pulls the pixels through them
 * into the bitmap's own memory. The helper classes give back COM and its interfaces on every way
 * out, throws included. A failed WIC step raises EInvalidGraphic, while a missing factory or
 * bitmap raises a runtime_error.
 */
#include "ui/win32/WicPictureDecoder.h"

#include <objbase.h>
#include <wincodec.h>

#include <climits>

#include "platform/Exception.h"
#include "ui/win32/WinPicture.h"

namespace {

// COM for the length of one call; a thread that joined already keeps its own.
class TComScope {
 public:
  TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TComScope() {
    // S_FALSE, for a thread that had joined already, is a success too and needs its own
    // CoUninitialize. A thread joined in another mode gives a failure, and there is nothing to
    // undo.
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  HRESULT FResult;
};

template <class TInterface>
class TComPtr {
 public:
  TComPtr() = default;
  ~TComPtr() {
    if (FPointer) FPointer->Release();
  }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  TInterface* operator->() const { return FPointer; }
  TInterface* Get() const { return FPointer; }
  // For calls that hand out a new reference. The pointer must still be null, since an old one
  // would be overwritten without a Release.
  TInterface** Out() { return &FPointer; }
  void** OutVoid() { return reinterpret_cast<void**>(&FPointer); }

 private:
  TInterface* FPointer = nullptr;
};

[[noreturn]] void NotAPicture() { throw EInvalidGraphic("The data is not a PNG picture"); }

void Check(HRESULT AResult) {
  if (FAILED(AResult)) NotAPicture();
}

}  // namespace

TPictureRef TWicPictureDecoder::DecodePng(const std::string& ABytes) {
  // The stream takes its size as a DWORD, so a longer input is refused before the cast could cut
  // it.
  if (ABytes.empty() || ABytes.size() > static_cast<std::size_t>(UINT_MAX)) NotAPicture();
  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released while COM is still up.
  TComScope com;
  TComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              factory.OutVoid())))
    throw std::runtime_error("The Windows Imaging Component is not available");

  // The stream reads the caller's bytes in place; they outlive every use below.
  TComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.Out()));
  Check(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(ABytes.data())),
                                     static_cast<DWORD>(ABytes.size())));
  // The PNG decoder itself, not whichever decoder recognises the bytes.
  TComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out()));
  Check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
  TComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.Out()));
  TComPtr<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.Out()));
  Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom));
  UINT width = 0, height = 0;
  Check(converter->GetSize(&width, &height));
  // Keeps width * height * 4 within INT_MAX, so the stride, the buffer size and the signed casts
  // below cannot overflow. At a height of 30000 the limit is 17895 pixels of width.
  if (width == 0 || height == 0 || width > INT_MAX / 4 / height) NotAPicture();

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC delivers rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TGdi<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) throw std::runtime_error("No memory for a picture");
  const UINT stride = width * 4;
  // Truncated or corrupt data fails here, where the pixels are decoded.
  Check(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)));
  GdiFlush();
  return std::make_shared<TWinPicture>(std::move(bitmap), static_cast<int>(width), static_cast<int>(height));
}
