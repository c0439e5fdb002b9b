/*
 * Encodes request text as UTF-8; decodes bytes through the core's std::string routine.
 */
#include "transfer/uTextBytes.h"

#include "transfer/uWinInetUtils.h"

QByteArray StringToUtf8Bytes(const QString& Text) { return Text.isEmpty() ? QByteArray() : Text.toUtf8(); }

QString AnsiBytesToString(const QByteArray& Bytes) {
  // The std::string argument selects the core's overload; Bytes itself would select this one.
  return QString::fromStdString(AnsiBytesToString(Bytes.toStdString()));
}
