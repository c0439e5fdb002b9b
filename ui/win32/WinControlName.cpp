#include "ui/win32/WinControlName.h"

#include <oleacc.h>

#include "platform/win32/WinText.h"

namespace {

constexpr wchar_t kNameProperty[] = L"TillwrightControlName";

// Kept while a TAccessibleNameKeeper lives; null otherwise.
IAccPropServices* gKeptServices = nullptr;
bool gKeeping = false;

// Dynamic annotation needs COM on the UI thread; without it the name stays a
// property only. Each call returns a reference of its own.
IAccPropServices* AccessibleProperties() {
  if (gKeptServices) {
    gKeptServices->AddRef();
    return gKeptServices;
  }
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(&services))))
    return nullptr;
  if (gKeeping) {
    services->AddRef();
    gKeptServices = services;
  }
  return services;
}

}  // namespace

void SetControlName(HWND AWindow, const std::string& AName) {
  const std::wstring name = Utf8ToWide(AName);
  if (name.empty()) return;
  if (const ATOM atom = GlobalAddAtomW(name.c_str()))
    SetPropW(AWindow, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
  if (IAccPropServices* services = AccessibleProperties()) {
    services->SetHwndPropStr(AWindow, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
    services->Release();
  }
}

void ClearControlName(HWND AWindow) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(AWindow, kNameProperty)));
  if (!atom) return;
  GlobalDeleteAtom(atom);
  if (IAccPropServices* services = AccessibleProperties()) {
    MSAAPROPID name = PROPID_ACC_NAME;
    services->ClearHwndProps(AWindow, OBJID_CLIENT, CHILDID_SELF, &name, 1);
    services->Release();
  }
}

std::string ControlNameOf(HWND AWindow) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(AWindow, kNameProperty)));
  if (!atom) return {};
  wchar_t name[256];
  const UINT length = GlobalGetAtomNameW(atom, name, 256);
  return WideToUtf8(std::wstring_view(name, length));
}

namespace {

struct TNameSearch {
  const std::string& Name;
  HWND Found = nullptr;
};

// A named function, not a lambda: the 32-bit system calls it as stdcall.
BOOL CALLBACK MatchName(HWND AWindow, LPARAM AData) {
  auto* search = reinterpret_cast<TNameSearch*>(AData);
  if (ControlNameOf(AWindow) != search->Name) return TRUE;
  search->Found = AWindow;
  return FALSE;
}

}  // namespace

HWND FindControlWindow(HWND ARoot, const std::string& AName) {
  if (!ARoot) return nullptr;
  if (ControlNameOf(ARoot) == AName) return ARoot;
  TNameSearch search{AName};
  // EnumChildWindows visits every descendant, not only the children.
  EnumChildWindows(ARoot, &MatchName, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

TAccessibleNameKeeper::TAccessibleNameKeeper() { gKeeping = true; }

TAccessibleNameKeeper::~TAccessibleNameKeeper() {
  gKeeping = false;
  if (gKeptServices) gKeptServices->Release();
  gKeptServices = nullptr;
}
