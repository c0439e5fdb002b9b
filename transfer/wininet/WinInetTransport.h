// The Windows edition's HTTP transport: each step of a request run is the
// WinInet call of the same name, with the system's proxy settings, WinInet's
// certificate checks and its error numbers and texts (wininet.dll's messages).
// Credentials after a 401 or 407 come from the installed asker, else from the
// system's dialog (InternetErrorDlg).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "transfer/IHttpTransport.h"

// Asks the user for a login after AStatus (401: the server's, 407: the
// proxy's). True with AUser and APassword filled: send again; false: stop.
using TCredentialsAsker = std::function<bool(int AStatus, std::string& AUser, std::string& APassword)>;

class TWinInetTransport : public IHttpTransport {
 public:
  explicit TWinInetTransport(TCredentialsAsker AAsker = {});

  std::unique_ptr<IHttpRun> NewRun() override;
  // wininet.dll's text for ACode, without trailing blanks, line ends and
  // periods; for 12003 the server's last response text follows on a new line
  // (it is the calling thread's, so ask on the thread that failed).
  std::string ErrorText(std::int32_t ACode) override;

 private:
  TCredentialsAsker FAsker;
};
