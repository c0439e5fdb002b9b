// Turns a URL text into what one transfer connects to, following the wizard's
// URL rules (split by ParseUrl, https by prefix, 443 for a secure URL whose port
// is not a number). Pure functions; any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TRequestTarget {
  bool Secure = false;
  QString User;
  QString Password;
  QString Host;
  int Port = 0;  // 0: the scheme's default
  QString Path;  // never empty: "/" when the URL has none; may hold a query
};

TRequestTarget MakeRequestTarget(const QString& Url);

// Port text as an integer, 0 when it is not one; a secure URL turns 0 into 443.
int ConnectPort(bool Secure, const QString& PortText);

// The URL handed to the transfer library, or a WinInet number (12005 empty
// host or one with a control character, 12007 a host that is not a valid
// name) when it cannot be built.
struct TCurlUrl {
  QByteArray Url;
  std::int32_t ErrorCode = 0;
};
TCurlUrl BuildCurlUrl(const TRequestTarget& Target);
