// Windows, boxes and the application object as the core sees them. The
// edition's UI backend is installed at start-up (SetUi); tests install a fake.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"

enum class TFormPosition { poDesigned, poScreenCenter, poMainFormCenter };

enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class IForm : public IControl {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& ACaption) = 0;
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The window keeps its top-left corner when its client area changes size.
  virtual void SetClientSize(int AWidth, int AHeight) = 0;
  // The whole window, frame and caption included, takes this size, shrunk to
  // the work area of its monitor where it is larger. Set after the border
  // icons, which change the frame. On Windows it scales with the monitor's
  // DPI as the client area does.
  virtual void SetOuterSize(int AWidth, int AHeight) = 0;
  // A fixed single border, or a sizeable one.
  virtual void SetResizable(bool AResizable) = 0;
  virtual void SetBorderIcons(bool ASystemMenu, bool AMinimize, bool AMaximize) = 0;
  // Where the window appears when first shown.
  virtual void SetPosition(TFormPosition APosition) = 0;
  virtual void SetColorBtnFace() = 0;
  // Applies a skin (the "MI_SKIN" resource's bytes) to the window and its controls.
  virtual void ApplySkin(const std::string& ASkin) = 0;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Asks OnCloseQuery; closes (hides) the window when it agrees.
  virtual void Close() = 0;
  // Shows the window modally; returns its modal result once it is closed.
  virtual TModalResult ShowModal() = 0;
  // Ends a modal run with AResult.
  virtual void SetModalResult(TModalResult AResult) = 0;

  // Control creation: each control belongs to this form; AParent is this form,
  // a page, a panel, or null for the form itself.
  virtual IPageControl* CreatePageControl(IControl* AParent, const std::string& AName) = 0;
  virtual ILabel* CreateLabel(IControl* AParent, const std::string& AName) = 0;
  virtual IWebLink* CreateWebLink(IControl* AParent, const std::string& AName) = 0;
  virtual IImage* CreateImage(IControl* AParent, const std::string& AName) = 0;
  virtual ICheckBox* CreateCheckBox(IControl* AParent, const std::string& AName) = 0;
  virtual IButton* CreateButton(IControl* AParent, const std::string& AName) = 0;
  virtual IGauge* CreateGauge(IControl* AParent, const std::string& AName) = 0;
  virtual IMarquee* CreateMarquee(IControl* AParent, const std::string& AName) = 0;
  virtual IMemo* CreateMemo(IControl* AParent, const std::string& AName) = 0;
  virtual IPanel* CreatePanel(IControl* AParent, const std::string& AName) = 0;
  // The form's skinned hint window.
  virtual IBalloonHint* BalloonHint() = 0;

  // The close box or Close(): true lets the window close.
  std::function<bool()> OnCloseQuery;
  // Every message the window procedure handled, after it did (WinMsg numbers).
  std::function<void(std::uint32_t AMessage)> OnWindowMessage;
  // Once, from the loop, after the window's first picture is complete on
  // screen (the window and its controls painted). Windows: ahead of any input
  // that waits; Qt: as the loop comes to it. A backend that does not paint
  // (a test's) never calls it.
  std::function<void()> OnFirstPaint;
};

class IUi {
 public:
  virtual ~IUi() = default;
  // A new top-level window, hidden.
  virtual std::unique_ptr<IForm> CreateForm(const std::string& AName) = 0;
  // The window that owns the taskbar button; boxes and viewers centre on it.
  virtual void SetMainForm(IForm* AForm) = 0;
  virtual IForm* MainForm() const = 0;
  // The application's title (taskbar); the main form's caption is set apart.
  virtual void SetApplicationTitle(const std::string& ATitle) = 0;
  // A confirmation box with Yes and No, centred on AOwner (null: the default
  // position); true for Yes.
  virtual bool AskYesNo(IForm* AOwner, const std::string& AText) = 0;
  // A warning box with OK at the default position; returns once it is closed.
  virtual void ShowWarning(const std::string& AText) = 0;
};

// The installed backend (not owned); raises EInvalidOperation when none.
IUi& Ui();
IUi* SetUi(IUi* AUi);
