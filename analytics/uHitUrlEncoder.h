// Percent-encoding of a whole collection URL. Scheme and host pass untouched;
// path and query follow different rules ("+" survives only in the query), so
// no library encoder fits. Pure function, any thread.
#pragma once

#include <QString>

QString EncodeHitUrl(const QString& AUrl);
