// Starts a program on the X display named by DISPLAY and times it until its
// first top-level window is mapped, the moment the window shows. Works for
// any toolkit that draws through X (Qt's xcb platform, Wine), because it only
// watches the root window. Not thread-safe; one launch at a time.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

struct TLaunchResult {
  bool Shown = false;
  double Milliseconds = 0;
  int Width = 0;
  int Height = 0;
  std::string Error;
};

class TWindowWatch {
 public:
  TWindowWatch();
  ~TWindowWatch();
  TWindowWatch(const TWindowWatch&) = delete;
  TWindowWatch& operator=(const TWindowWatch&) = delete;

  bool IsConnected() const { return FConnection != nullptr; }

  // Spawns AArgv (AArgv[0] looked up in PATH) with AEnvironment, waits up to
  // ATimeoutMs for a top-level window to be mapped, then kills the program and
  // reaps it. The time runs from just before the spawn to the map event.
  TLaunchResult Launch(const std::vector<std::string>& AArgv, const std::vector<std::string>& AEnvironment,
                       int ATimeoutMs);

 private:
  void DrainEvents();

  xcb_connection_t* FConnection = nullptr;
  xcb_window_t FRoot = 0;
};
