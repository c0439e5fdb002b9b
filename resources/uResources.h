// The raw bytes of a resource built into the program, by its bare name
// ("MI_SKIN", "WELCOME", "PROMO_3", ...). Any thread. Raises EResNotFound when
// the program carries no resource of that name.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray LoadRCData(const QString& AName);
