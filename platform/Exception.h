// The exception hierarchy the wizard reports by class name: failure tags such as
// "EWinInetException_12029" and crash reports carry ClassName(), so every class
// that can reach a report overrides it with its own name. Messages are UTF-8.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string AMessage) : FMessage(std::move(AMessage)) {}
  ~Exception() override = default;

  const std::string& Message() const { return FMessage; }
  virtual std::string ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define TW_DECLARE_EXCEPTION(Name, Base)                     \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    std::string ClassName() const override { return #Name; } \
  };

TW_DECLARE_EXCEPTION(EConvertError, Exception)
TW_DECLARE_EXCEPTION(EStreamError, Exception)
TW_DECLARE_EXCEPTION(EReadError, EStreamError)
TW_DECLARE_EXCEPTION(EWriteError, EStreamError)
TW_DECLARE_EXCEPTION(EFCreateError, EStreamError)
TW_DECLARE_EXCEPTION(EFOpenError, EStreamError)
TW_DECLARE_EXCEPTION(EResNotFound, Exception)
TW_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
// A call the program's state does not allow, such as asking for a backend
// before one is installed: a fault of the program, never of its input.
TW_DECLARE_EXCEPTION(EInvalidOperation, Exception)

// A failed system call; the message is the system's text for the error number
// (errno on Linux, GetLastError's on Windows).
class EOSError : public Exception {
 public:
  EOSError(std::string AMessage, int ACode) : Exception(std::move(AMessage)), FErrorCode(ACode) {}
  int ErrorCode() const { return FErrorCode; }
  std::string ClassName() const override { return "EOSError"; }

 private:
  int FErrorCode;
};

// Raises EOSError for the calling thread's last system error (or the given
// code) with the system's message text. Implemented once per edition.
[[noreturn]] void RaiseLastOSError(int ACode = 0);
// The system's message text for an error number. Implemented once per edition.
std::string SysErrorMessage(int ACode);

// Class name of any exception: ours report their own, others their demangled type.
std::string ExceptionClassName(const std::exception& E);
// Message of any exception: ours carry their text, others give what().
std::string ExceptionMessage(const std::exception& E);
