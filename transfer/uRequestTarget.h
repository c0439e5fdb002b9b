// Turns a URL text into what one transfer connects to, following the wizard's
// URL rules (split by ParseUrl, https by prefix, 443 for a secure URL whose port
// is not a number). Pure functions; any thread.
#pragma once

#include <string>

struct TRequestTarget {
  bool Secure = false;
  std::string User;
  std::string Password;
  std::string Host;
  int Port = 0;      // 0: the scheme's default
  std::string Path;  // never empty: "/" when the URL has none; may hold a query
};

TRequestTarget MakeRequestTarget(const std::string& Url);

// Port text as an integer (blanks around it and a sign allowed), 0 when it is
// not one; a secure URL turns 0 into 443.
int ConnectPort(bool Secure, const std::string& PortText);
