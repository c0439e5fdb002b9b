#include "transfer/uWinInetUtils.h"

namespace {

// Per thread: a worker's failure must never change how another thread's
// failure is classified.
thread_local std::int32_t tLastWinInetErrorCode = 0;

// Our own wording for the numbers a transfer can end with. Texts carry no
// trailing period; GetWinInetErrorText trims one anyway.
QString TextForCode(std::int32_t code) {
  switch (code) {
    case 8:
      return QStringLiteral("Not enough memory to complete the operation");
    case WinInetError::Timeout:
      return QStringLiteral("The operation timed out");
    case WinInetError::ExtendedError:
      return QStringLiteral("The server returned extended information");
    case 12004:
      return QStringLiteral("An internal error occurred in the transfer");
    case WinInetError::InvalidUrl:
      return QStringLiteral("The URL is invalid");
    case 12006:
      return QStringLiteral("The URL does not use a recognized protocol");
    case WinInetError::NameNotResolved:
      return QStringLiteral("The server name or address could not be resolved");
    case WinInetError::OperationCancelled:
      return QStringLiteral("The operation was cancelled");
    case WinInetError::CannotConnect:
      return QStringLiteral("A connection with the server could not be established");
    case WinInetError::ConnectionAborted:
      return QStringLiteral("The connection with the server was terminated abnormally");
    case WinInetError::ConnectionReset:
      return QStringLiteral("The connection with the server was reset");
    case 12152:
      return QStringLiteral("The server returned an invalid or unrecognized response");
    case 12156:
      return QStringLiteral("The request was redirected too many times");
    case WinInetError::DecodingFailed:
      return QStringLiteral("The content of the response could not be decoded");
    case WinInetError::SecureFailure:
      return QStringLiteral("The secure connection to the server could not be verified");
    default:
      return {};
  }
}

QString TrimTrailing(QString text) {
  qsizetype end = text.size();
  while (end > 0 && (text[end - 1].unicode() <= 0x20 || text[end - 1] == QLatin1Char('.'))) --end;
  text.truncate(end);
  return text;
}

}  // namespace

void SplitAtColon(const QString& Text, QString& Left, QString& Right) {
  const qsizetype colon = Text.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    Left = Text;
    Right.clear();
    return;
  }
  Left = Text.left(colon);
  Right = Text.mid(colon + 1);
}

void ParseUrl(const QString& Url, QString& User, QString& Password, QString& Host, QString& Port, QString& Path) {
  QString rest = Url;
  if (const qsizetype scheme = rest.indexOf(QLatin1String("://")); scheme >= 0) rest = rest.mid(scheme + 3);

  if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) {
    Path = rest.mid(slash);
    rest.truncate(slash);
  } else {
    Path.clear();
  }

  if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
    SplitAtColon(rest.left(at), User, Password);
    SplitAtColon(rest.mid(at + 1), Host, Port);
  } else {
    User.clear();
    Password.clear();
    SplitAtColon(rest, Host, Port);
  }
}

QByteArray StringToUtf8Bytes(const QString& Text) { return Text.isEmpty() ? QByteArray() : Text.toUtf8(); }

QString AnsiBytesToString(const QByteArray& Bytes) {
  return Bytes.isEmpty() ? QString() : QString::fromLocal8Bit(Bytes);
}

std::int32_t LastWinInetErrorCode() { return tLastWinInetErrorCode; }

void SetLastWinInetErrorCode(std::int32_t code) { tLastWinInetErrorCode = code; }

void RaiseLastWinInetError(std::int32_t code) {
  tLastWinInetErrorCode = code;
  if (code == 0) return;
  QString text;
  GetWinInetErrorText(text);
  throw EWinInetException(text, code);
}

std::int32_t GetWinInetErrorText(QString& Text) {
  const std::int32_t code = tLastWinInetErrorCode;
  Text = TrimTrailing(TextForCode(code));
  if (Text.isEmpty() && code != 0) Text = QStringLiteral("Transfer error %1").arg(code);
  return code;
}
