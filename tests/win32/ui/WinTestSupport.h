// Helpers of the Win32 backend's tests: waits on conditions with a hang
// guard, input as the keyboard and mouse post it, what a window draws, PNG
// and BMP bytes made on the spot, and a form on the backend.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/WinBalloonHint.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinSkin.h"
#include "ui/win32/WinUi.h"

// Handles messages until APredicate holds; false when it still does not after
// a generous time, so that a hang fails the test instead of the suite.
bool WaitUntil(const std::function<bool()>& APredicate);
// Handles every message waiting now, typed characters included.
void HandleWaitingMessages();

inline HWND H(const IControl* AControl) { return WinHandleOf(AControl); }
std::wstring ClassOf(HWND AWindow);
LONG_PTR StyleOf(HWND AWindow);

// A key going down or up, posted to the window with the focus and handled,
// as the keyboard sends it (TranslateMessage types its character).
void PressKey(UINT AVirtualKey);
void ReleaseKey(UINT AVirtualKey);
// A left button press or release at a point of AWindow's client area, handled.
void PressMouse(HWND AWindow, int AX, int AY);
void ReleaseMouse(HWND AWindow, int AX, int AY);

// The client area of a window as it draws it (WM_PRINTCLIENT), in device pixels.
class TSnapshot {
 public:
  explicit TSnapshot(HWND AWindow);
  COLORREF At(int AX, int AY) const;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // How many pixels of a row or of the whole picture have AColour.
  int CountInRow(int AY, COLORREF AColour) const;
  int Count(COLORREF AColour) const;
  // Pixels within ATolerance of AColour in every channel: smoothed text's edges are not the text's colour.
  int CountNear(COLORREF AColour, int ATolerance = 48) const;

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint32_t> FPixels;
};

// Bytes of a picture file, encoded by the Windows Imaging Component from
// straight-alpha BGRA pixels.
std::string EncodePicture(const GUID& AContainer, int AWidth, int AHeight, const std::vector<std::uint32_t>& APixels);
std::string SolidPng(int AWidth, int AHeight, COLORREF AColour);
// The bytes of a resource of the test program (the skin, the logo).
std::string ResourceBytes(const wchar_t* AName);

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { Form = Ui.CreateForm("fmTest"); }
  void TearDown() override {
    Form.reset();
    // The skin is the application's: no test leaves one for the next.
    TWinSkin::Set("");
  }
  HWND Window() const { return H(Form.get()); }
  // On screen and active, so that the focus is real.
  void ShowActive() {
    Form->Show();
    ASSERT_TRUE(WaitUntil([this] { return GetForegroundWindow() == Window(); }));
  }

  TWinUi Ui;
  std::unique_ptr<IForm> Form;
};
