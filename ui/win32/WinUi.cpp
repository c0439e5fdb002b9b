#include "ui/win32/WinUi.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/WinText.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinForm.h"
#include "ui/win32/WinPlacement.h"

namespace {

// Centres the next dialog box the thread activates on the owner: MessageBox
// itself always centres on the screen.
class TCentreNextBox {
 public:
  explicit TCentreNextBox(HWND AOwner) {
    Owner() = AOwner;
    FHook = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
  }
  ~TCentreNextBox() {
    if (FHook) UnhookWindowsHookEx(FHook);
    Owner() = nullptr;
  }
  TCentreNextBox(const TCentreNextBox&) = delete;
  TCentreNextBox& operator=(const TCentreNextBox&) = delete;

 private:
  static HWND& Owner() {
    thread_local HWND owner = nullptr;
    return owner;
  }
  static LRESULT CALLBACK Hook(int ACode, WPARAM AWParam, LPARAM ALParam) {
    if (ACode == HCBT_ACTIVATE && Owner()) {
      HWND box = reinterpret_cast<HWND>(AWParam);
      wchar_t className[16];
      if (GetClassNameW(box, className, 16) && wcscmp(className, L"#32770") == 0) {
        CentreOnWindow(box, Owner());
        Owner() = nullptr;
      }
    }
    return CallNextHookEx(nullptr, ACode, AWParam, ALParam);
  }

  HHOOK FHook = nullptr;
};

}  // namespace

TWinUi::TWinUi() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
}

std::unique_ptr<IForm> TWinUi::CreateForm(const std::string& AName) { return std::make_unique<TWinForm>(AName, this); }

bool TWinUi::AskYesNo(IForm* AOwner, const std::string& AText) {
  TBox box;
  box.Owner = WinHandleOf(AOwner);
  box.Text = Utf8ToWide(AText);
  box.Title = Utf8ToWide(AOwner && !AOwner->Caption().empty() ? AOwner->Caption() : FTitle);
  box.Type = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1 | (box.Owner ? MB_APPLMODAL : MB_TASKMODAL);
  box.CentredOnOwner = box.Owner != nullptr;
  return Run(box) == IDYES;
}

void TWinUi::ShowWarning(const std::string& AText) {
  TBox box;
  box.Text = Utf8ToWide(AText);
  box.Title = Utf8ToWide(FTitle);
  // Owned by the main form on screen, which the box disables and gives back
  // the activation to when it closes; a box of no owner disables every window
  // of the thread behind the system's back.
  HWND main = WinHandleOf(FMainForm);
  box.Owner = main && IsWindowVisible(main) ? main : nullptr;
  box.Type = MB_OK | MB_ICONWARNING | (box.Owner ? MB_APPLMODAL : MB_TASKMODAL);
  Run(box);
}

TWinUi::TBoxPresenter TWinUi::SetBoxPresenter(TBoxPresenter APresenter) {
  return std::exchange(FPresenter, std::move(APresenter));
}

int TWinUi::Run(const TBox& ABox) {
  if (FPresenter) return FPresenter(ABox);
  if (!ABox.CentredOnOwner) return MessageBoxW(ABox.Owner, ABox.Text.c_str(), ABox.Title.c_str(), ABox.Type);
  TCentreNextBox centre(ABox.Owner);
  return MessageBoxW(ABox.Owner, ABox.Text.c_str(), ABox.Title.c_str(), ABox.Type);
}
