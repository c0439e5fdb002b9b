#include "transfer/uTextBytes.h"

QByteArray StringToUtf8Bytes(const QString& Text) { return Text.isEmpty() ? QByteArray() : Text.toUtf8(); }

QString AnsiBytesToString(const QByteArray& Bytes) {
  return Bytes.isEmpty() ? QString() : QString::fromLocal8Bit(Bytes);
}
