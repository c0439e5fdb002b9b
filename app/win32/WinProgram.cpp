#include "app/win32/WinProgram.h"

#include <windows.h>

#include "analytics/IAnalyticsClient.h"
#include "analytics/wininet/WinInetAnalyticsClient.h"
#include "content/IXmlReader.h"
#include "content/uAddsDownloader.h"
#include "diagnostics/uLog.h"
#include "platform/Exception.h"
#include "platform/win32/WinText.h"
#include "transfer/IHttpTransport.h"
#include "transfer/wininet/WinInetTransport.h"
#include "ui/EventHandler.h"
#include "ui/win32/WicPictureDecoder.h"
#include "ui/win32/WinControl.h"
#include "ui/win32/WinControlName.h"
#include "ui/win32/WinMessageLoop.h"
#include "ui/win32/WinMessagePump.h"
#include "ui/win32/WinUi.h"

TWinProgram::TWinProgram() {
  // The reseller's block is read where the logo first needs it, on this
  // thread. On a thread of its own from here, its start and its copy ran
  // beside the apartment's and the first controls' making and slowed them by
  // more than the whole read takes alone: the window came 5% later under Wine.
  SetXmlReaderFactory(&NativeXmlReaderFactory());
  // The shell's calls (ShellExecute) and the system's dialogs expect a
  // single-threaded apartment on the thread that owns the windows.
  FComResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(FComResult)) RaiseLastOSError(static_cast<int>(FComResult));
  // The apartment lasts as long as the program: every control names itself
  // through one accessibility service.
  FAccessibleNames = std::make_unique<TAccessibleNameKeeper>();
  FUi = std::make_unique<TWinUi>();
  SetUi(FUi.get());
  FMessageLoop = std::make_unique<TWinMessageLoop>();
  SetMessageLoop(FMessageLoop.get());
  FPictureDecoder = std::make_unique<TWicPictureDecoder>();
  SetPictureDecoder(FPictureDecoder.get());
  // No asker: a 401 or 407 brings up the system's own credentials dialog, on
  // the wizard's window rather than loose on the desktop.
  FTransport = std::make_unique<TWinInetTransport>();
  FTransport->SetPromptOwner([]() -> void* {
    IForm* main = Ui().MainForm();
    return main ? WinHandleOf(main) : nullptr;
  });
  SetHttpTransport(FTransport.get());
  SetAnalyticsClientFactory(&CreateWinInetAnalyticsClient);
  // Before any window exists, so no handler runs without it.
  SetApplicationExceptionHook([](const std::exception& E) { TExceptionHandler::OnException(nullptr, E); });
}

TWinProgram::~TWinProgram() {
  FreeAddsDownloader();
  SetApplicationExceptionHook(nullptr);
  SetAnalyticsClientFactory(nullptr);
  SetHttpTransport(nullptr);
  SetXmlReaderFactory(nullptr);
  SetPictureDecoder(nullptr);
  SetMessageLoop(nullptr);
  SetUi(nullptr);
  FTransport.reset();
  FPictureDecoder.reset();
  FMessageLoop.reset();
  FUi.reset();
  FAccessibleNames.reset();
  CoUninitialize();
}

void TWinProgram::Run() {
  // A modal run's pump may have taken the WM_QUIT already.
  while (!QuitReceived() && PumpMessage(true) != TPumped::pmQuit) {
  }
}
