// The Qt callers' conversions between a request's text and its bytes.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray StringToUtf8Bytes(const QString& Text);
// Bytes to text in the system's code page (the locale's encoding here).
QString AnsiBytesToString(const QByteArray& Bytes);
