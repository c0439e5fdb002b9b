// The transport a request run drives step by step: open the session,
// connection and request handles, send, read the status and the announced
// length, ask for credentials, read the body, close. WinInet implements it
// directly; the Linux edition implements it over libcurl. A transport holds no
// rule of the request (cancel checks, the credentials loop, the status test,
// the read loop and progress are the request's).
//
// Every failing call raises EWinInetException with WinInet's error number and
// its text (RaiseWinInetError), so the request records the same failures on
// both editions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct TTransportTarget {
  bool Secure = false;  // TLS with the system's certificate checks
  std::string User;
  std::string Password;
  std::string Host;
  int Port = 0;      // 0: the scheme's default
  std::string Path;  // the object name, query included; empty requests "/"
  bool IsPost = false;
};

struct TTransportTimeouts {
  int ConnectMilliseconds = 40000;
  int SendMilliseconds = 40000;
  // The longest time without any byte arriving.
  int ReceiveMilliseconds = 40000;
};

// One run's handles. Open, Send, the queries, AskCredentials and Read belong to
// the thread of the run; Close may come from any thread at any time.
class IHttpRun {
 public:
  virtual ~IHttpRun() = default;
  // Session, connection and request handles for ATarget.
  virtual void Open(const TTransportTarget& ATarget, const TTransportTimeouts& ATimeouts) = 0;
  // Sends the request with the Content-Type line and ABody (empty: none) and
  // returns once the final response's status line and headers are in (a
  // proxy's CONNECT answer counts as a response).
  virtual void Send(const std::string& ABody) = 0;
  virtual int StatusCode() = 0;
  virtual std::string StatusText() = 0;
  // The announced body length (Content-Length), -1 when there is none or it is no number.
  virtual std::int64_t ContentLength() = 0;
  // After a 401 or 407: asks for credentials (the system's dialog, or ours).
  // True: they are set on the handle and the request is to be sent again.
  virtual bool AskCredentials(int AStatus) = 0;
  // Up to ASize body bytes; 0 at the end of the body.
  virtual std::size_t Read(char* ABuffer, std::size_t ASize) = 0;
  // Closes the handles; a call blocked in another thread fails at once. Any
  // thread, any number of times.
  virtual void Close() = 0;
};

class IHttpTransport {
 public:
  virtual ~IHttpTransport() = default;
  virtual std::unique_ptr<IHttpRun> NewRun() = 0;
  // The text of a WinInet error number (the system's message on Windows).
  virtual std::string ErrorText(std::int32_t ACode) = 0;
};

// Records ACode as the calling thread's last WinInet error and raises
// EWinInetException(AText, ACode), with NumberedErrorText(ACode) for an empty
// AText. A transport reports every failure through it.
[[noreturn]] void RaiseWinInetError(std::int32_t ACode, const std::string& AText);

// The installed transport (not owned); raises EInvalidOperation when none.
IHttpTransport& HttpTransport();
// Installs ATransport (null uninstalls); returns the previous one. Any thread.
IHttpTransport* SetHttpTransport(IHttpTransport* ATransport);
