// Stands in for the credentials dialog on 401/407 (a proxy's 407 to a tunnel
// for https included): true = send again with the credentials filled in,
// false = stop asking. Called on the request's thread; text is UTF-8.
#pragma once

#include <memory>
#include <string>

class ICredentialsPrompt {
 public:
  virtual ~ICredentialsPrompt() = default;
  virtual bool AskCredentials(int Status, const std::string& Url, std::string& User, std::string& Password) = 0;
};

// Process-wide prompt; none means every challenge fails with the status text.
void SetCredentialsPrompt(std::shared_ptr<ICredentialsPrompt> prompt);
std::shared_ptr<ICredentialsPrompt> CurrentCredentialsPrompt();
