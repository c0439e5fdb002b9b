// The Windows edition's HTTP transport: each step of a request run is the
// WinInet call of the same name, with the system's proxy settings, WinInet's
// certificate checks and its error numbers and texts (wininet.dll's messages).
// Credentials after a 401 or 407 come from the installed asker, else from the
// system's dialog (InternetErrorDlg), owned by the window the owner function
// names and centred on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "transfer/IHttpTransport.h"

// Asks the user for a login after AStatus (401: the server's, 407: the
// proxy's). True with AUser and APassword filled: send again; false: stop.
using TCredentialsAsker = std::function<bool(int AStatus, std::string& AUser, std::string& APassword)>;
// The window (an HWND) that owns the system's credentials dialog; asked from
// the thread of the request that prompts. Null: the desktop.
using TPromptOwner = std::function<void*()>;

class TWinInetTransport : public IHttpTransport {
 public:
  explicit TWinInetTransport(TCredentialsAsker AAsker = {});

  // Set before the first request.
  void SetPromptOwner(TPromptOwner AOwner) { FOwner = std::move(AOwner); }

  std::unique_ptr<IHttpRun> NewRun() override;
  // wininet.dll's text for ACode, without trailing blanks, line ends and
  // periods; for 12003 the server's last response text follows on a new line
  // (it is the calling thread's, so ask on the thread that failed).
  std::string ErrorText(std::int32_t ACode) override;

 private:
  TCredentialsAsker FAsker;
  TPromptOwner FOwner;
};
