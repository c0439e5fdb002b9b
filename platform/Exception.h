// The exception hierarchy the wizard reports by class name: failure tags such as
// "EWinInetException_12029" and crash reports carry ClassName(), so every class
// that can reach a report overrides it with its own name.
#pragma once

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
  ~Exception() override = default;

  const QString& Message() const { return FMessage; }
  virtual QString ClassName() const { return QStringLiteral("Exception"); }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  QString FMessage;
  std::string FUtf8;
};

#define TW_DECLARE_EXCEPTION(Name, Base)                                 \
  class Name : public Base {                                             \
   public:                                                               \
    using Base::Base;                                                    \
    QString ClassName() const override { return QStringLiteral(#Name); } \
  };

TW_DECLARE_EXCEPTION(EConvertError, Exception)
TW_DECLARE_EXCEPTION(EStreamError, Exception)
TW_DECLARE_EXCEPTION(EReadError, EStreamError)
TW_DECLARE_EXCEPTION(EWriteError, EStreamError)
TW_DECLARE_EXCEPTION(EFCreateError, EStreamError)
TW_DECLARE_EXCEPTION(EFOpenError, EStreamError)
TW_DECLARE_EXCEPTION(EResNotFound, Exception)
TW_DECLARE_EXCEPTION(EInvalidGraphic, Exception)

// A failed system call; the message is the system's text for the error number.
class EOSError : public Exception {
 public:
  EOSError(QString message, int code) : Exception(std::move(message)), FErrorCode(code) {}
  int ErrorCode() const { return FErrorCode; }
  QString ClassName() const override { return QStringLiteral("EOSError"); }

 private:
  int FErrorCode;
};

// Raises EOSError for errno (or the given code) with the system's message text.
[[noreturn]] void RaiseLastOSError(int code = 0);
// The system's message text for an error number.
QString SysErrorMessage(int code);

// Class name of any exception: ours report their own, others their demangled type.
QString ExceptionClassName(const std::exception& e);
// Message of any exception: ours carry their text, others give what().
QString ExceptionMessage(const std::exception& e);
