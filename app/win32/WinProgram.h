// The Windows edition's start-up around its main form: the UI thread joins a
// COM apartment, and the edition's services are installed for as long as the
// program object lives (the Win32 controls and message boxes, the message
// loop, PNG decoding, XML reading, the HTTP transport with the system's
// credentials dialog, the analytics client, the crash hook). One per process,
// made and destroyed on the UI thread.
#pragma once

#include <objbase.h>

#include <memory>

class TWinUi;
class TWinMessageLoop;
class TWicPictureDecoder;
class TWinInetTransport;
class TAccessibleNameKeeper;

class TWinProgram {
 public:
  // Raises EOSError when the thread cannot join a single-threaded apartment.
  TWinProgram();
  // Abandons running ad fetches while the loop and the transport still
  // exist, then uninstalls everything it installed.
  ~TWinProgram();
  TWinProgram(const TWinProgram&) = delete;
  TWinProgram& operator=(const TWinProgram&) = delete;

  // Handles messages until WM_QUIT. The wizard normally ends its own
  // process before that.
  void Run();

 private:
  HRESULT FComResult;
  std::unique_ptr<TAccessibleNameKeeper> FAccessibleNames;
  std::unique_ptr<TWinUi> FUi;
  std::unique_ptr<TWinMessageLoop> FMessageLoop;
  std::unique_ptr<TWicPictureDecoder> FPictureDecoder;
  std::unique_ptr<TWinInetTransport> FTransport;
};
