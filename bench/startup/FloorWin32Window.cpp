// The Windows floor of the start-up benchmark: what a person sees first of
// the wizard in install mode and nothing more, written straight on Win32 with
// no framework of ours. The window has the wizard's class styles and client
// size; the form font is set by WM_SETFONT; the logo is the same PNG, decoded
// by the Windows Imaging Component as the wizard does. Usage:
// floor_win32_window WIDTH HEIGHT (the client size; 534 x 352 without them).
#include <wincodec.h>
#include <windows.h>

#include <cstdlib>
#include <initializer_list>

namespace {

// Offsets of the first page's controls: the top pages start at 0, the bottom
// ones below the 145 pixels of the start page's top.
constexpr int kBottomTop = 145;

LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  if (AMessage == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
}

HFONT Tahoma(int AHeight, bool ABold) {
  return CreateFontW(AHeight, 0, 0, 0, ABold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     L"Tahoma");
}

HWND Child(HWND AParent, const wchar_t* AClass, const wchar_t* AText, DWORD AStyle, int ALeft, int ATop, int AWidth,
           int AHeight, HFONT AFont) {
  HWND window = CreateWindowExW(0, AClass, AText, WS_CHILD | WS_VISIBLE | AStyle, ALeft, ATop, AWidth, AHeight, AParent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(AFont), FALSE);
  return window;
}

// The size of a one-line text in AFont, as a label sized to its text takes it.
SIZE TextSize(HDC ADC, HFONT AFont, const wchar_t* AText) {
  HGDIOBJ previous = SelectObject(ADC, AFont);
  SIZE size{};
  GetTextExtentPoint32W(ADC, AText, lstrlenW(AText), &size);
  SelectObject(ADC, previous);
  return size;
}

// The logo resource as a bitmap on the window's colour; null when it cannot be decoded.
HBITMAP LoadLogo() {
  HRSRC resource = FindResourceW(nullptr, L"WELCOME", MAKEINTRESOURCEW(10));
  if (!resource) return nullptr;
  auto* bytes = static_cast<BYTE*>(LockResource(LoadResource(nullptr, resource)));
  const DWORD size = SizeofResource(nullptr, resource);
  HBITMAP bitmap = nullptr;
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  UINT width = 0, height = 0;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromMemory(bytes, size)) &&
      SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder)) &&
      SUCCEEDED(decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height))) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap &&
        SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(pixels)))) {
      // Premultiplied pixels over the face colour: what a transparent picture shows.
      const COLORREF face = GetSysColor(COLOR_BTNFACE);
      auto* p = static_cast<BYTE*>(pixels);
      for (UINT i = 0; i < width * height; ++i, p += 4) {
        const int rest = 255 - p[3];
        p[0] = static_cast<BYTE>(p[0] + GetBValue(face) * rest / 255);
        p[1] = static_cast<BYTE>(p[1] + GetGValue(face) * rest / 255);
        p[2] = static_cast<BYTE>(p[2] + GetRValue(face) * rest / 255);
      }
    }
  }
  for (IUnknown* object :
       {static_cast<IUnknown*>(converter), static_cast<IUnknown*>(frame), static_cast<IUnknown*>(decoder),
        static_cast<IUnknown*>(stream), static_cast<IUnknown*>(factory)})
    if (object) object->Release();
  return bitmap;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE AInstance, HINSTANCE, PWSTR, int AShow) {
  const int width = __argc > 2 ? _wtoi(__wargv[1]) : 534;
  const int height = __argc > 2 ? _wtoi(__wargv[2]) : 352;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = AInstance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"FloorWindow";
  if (!RegisterClassExW(&windowClass)) return 1;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, L"FloorWindow", L"Tillwright for Quayline Installation", style,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, AInstance, nullptr);
  if (!window) return 1;
  HFONT form = Tahoma(-11, false);
  HFONT header = Tahoma(23, true);
  HWND logo = Child(window, L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZECONTROL, 50, 15, 106, 106, form);
  if (HBITMAP bitmap = LoadLogo()) SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  Child(window, L"STATIC", L"Tillwright Setup Wizard", SS_NOPREFIX, 172, 15, 273, 23, header);
  Child(window, L"BUTTON", L"", BS_AUTOCHECKBOX | WS_TABSTOP, 50, kBottomTop + 94, 20, 20, form);
  // The agreements' labels are as wide as their texts, as the wizard sizes its own.
  const wchar_t* const license = L"Yes, I agree with the terms and condition of License Agreement";
  const wchar_t* const service = L"Yes, I agree with the terms and condition of Service Level Agreement";
  HDC screen = GetDC(nullptr);
  const SIZE licenseSize = TextSize(screen, form, license);
  const SIZE serviceSize = TextSize(screen, form, service);
  ReleaseDC(nullptr, screen);
  Child(window, L"STATIC", license, SS_NOTIFY, 72, kBottomTop + 96, licenseSize.cx, licenseSize.cy, form);
  Child(window, L"BUTTON", L"", BS_AUTOCHECKBOX | WS_TABSTOP, 50, kBottomTop + 114, 20, 20, form);
  Child(window, L"STATIC", service, SS_NOTIFY, 72, kBottomTop + 117, serviceSize.cx, serviceSize.cy, form);
  Child(window, L"BUTTON", L"Proceed to Installation", BS_PUSHBUTTON | WS_TABSTOP, 157, kBottomTop + 161, 226, 28,
        form);
  ShowWindow(window, AShow);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
