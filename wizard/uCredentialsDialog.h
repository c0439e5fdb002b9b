// The question a server's 401 or 407 challenge puts to the user: user name and
// password, then "Send again" or "Stop". Asked on the UI thread whichever
// thread the request runs on; one question at a time.
#pragma once

#include <QString>
#include <mutex>

#include "transfer/curl/ICredentialsPrompt.h"

class TCredentialsDialogPrompt : public ICredentialsPrompt {
 public:
  bool AskCredentials(int Status, const std::string& Url, std::string& User, std::string& Password) override;

 private:
  // Several requests may be challenged at once (the ad fetches): queue them.
  std::mutex FOneAtATime;
};

// Shows the dialog modally on the calling (UI) thread; true for "Send again".
bool ShowCredentialsDialog(int Status, const QString& Url, QString& User, QString& Password);
