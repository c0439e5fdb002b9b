// The Windows sample application: a small window that proves the installed
// program started. It traces its start before anything else, then its window
// handle, so a driver can hand that handle to the wizard in update mode; it
// closes on the wizard's message 1221 (tracing it) and with --quit-after-ms N
// by itself. With --update-with WIZARD URL VERSION it starts the wizard as
// the product's running application does: ShellExecuteEx, so that the system
// can ask for the administrator rights the wizard's manifest requires, with
// "/update URL VERSION <its window handle>".
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "Trace.h"

namespace {

constexpr UINT kCloseRequest = WM_USER + 197;
constexpr UINT_PTR kQuitTimer = 1;
const wchar_t kClassName[] = L"TillwrightSampleApp";

std::wstring TraceFallback() { return OwnFolder() + L"\\started.log"; }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCloseRequest:
      Trace(TraceFallback(), L"application close-requested", L"");
      DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (wParam == kQuitTimer) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int QuitAfterMs(int argc, wchar_t** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wcscmp(argv[i], L"--quit-after-ms") == 0) return _wtoi(argv[i + 1]);
  return -1;
}

// The arguments after --update-with: the wizard, the package address, the version.
bool UpdateWith(int argc, wchar_t** argv, std::wstring& wizard, std::wstring& url, std::wstring& version) {
  for (int i = 1; i + 3 < argc; ++i) {
    if (std::wcscmp(argv[i], L"--update-with") != 0) continue;
    wizard = argv[i + 1];
    url = argv[i + 2];
    version = argv[i + 3];
    return true;
  }
  return false;
}

// CreateProcess cannot start a program whose manifest asks for administrator
// rights (error 740, ERROR_ELEVATION_REQUIRED); ShellExecuteEx goes through
// the system's consent prompt.
void StartUpdater(HWND window, const std::wstring& wizard, const std::wstring& url, const std::wstring& version) {
  const std::wstring parameters =
      L"/update \"" + url + L"\" " + version + L" " + std::to_wstring(reinterpret_cast<UINT_PTR>(window));
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOASYNC;
  execute.hwnd = window;
  execute.lpVerb = L"open";
  execute.lpFile = wizard.c_str();
  execute.lpParameters = parameters.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&execute)) {
    Trace(TraceFallback(), L"application started updater", L" " + parameters);
  } else {
    // ERROR_CANCELLED: the user declined the prompt; the application goes on.
    Trace(TraceFallback(), L"application updater failed", L" error=" + std::to_wstring(GetLastError()));
  }
}

void AddLabel(HWND parent, const wchar_t* text, int top, int height, HFONT font) {
  HWND label = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 16, top, 400, height, parent,
                               nullptr, nullptr, nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring arguments;
  for (int i = 1; argv && i < argc; ++i) arguments += std::wstring(L" ") + argv[i];
  Trace(TraceFallback(), L"application started", arguments);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return 1;
  HWND window = CreateWindowExW(0, kClassName, L"Tillwright for Quayline (sample)",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                                440, 160, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  HFONT title = CreateFontW(-21, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HFONT body = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  AddLabel(window, L"Tillwright for Quayline", 12, 28, title);
  AddLabel(window, L"Sample application, installed by the sandbox's sample installer.", 48, 18, body);
  AddLabel(window, (L"Process " + std::to_wstring(GetCurrentProcessId())).c_str(), 70, 18, body);
  if (const int ms = argv ? QuitAfterMs(argc, argv) : -1; ms >= 0) SetTimer(window, kQuitTimer, ms, nullptr);
  std::wstring wizard, url, version;
  const bool update = argv && UpdateWith(argc, argv, wizard, url, version);
  LocalFree(argv);
  ShowWindow(window, show);
  UpdateWindow(window);
  Trace(TraceFallback(), L"application window", L" hwnd=" + std::to_wstring(reinterpret_cast<UINT_PTR>(window)));
  if (update) StartUpdater(window, wizard, url, version);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DeleteObject(title);
  DeleteObject(body);
  return 0;
}
