// The Qt callers' conversions between a request's text and its bytes.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray StringToUtf8Bytes(const QString& Text);
// The core's AnsiBytesToString for Qt callers.
QString AnsiBytesToString(const QByteArray& Bytes);
