// The Windows edition's analytics client: one POST per hit over WinInet, with
// the system's proxy settings, the given user agent and time-outs. Never raises.
#pragma once

#include <memory>
#include <string>

#include "analytics/IAnalyticsClient.h"

std::unique_ptr<IAnalyticsClient> CreateWinInetAnalyticsClient(const std::string& AUserAgent,
                                                               const TAnalyticsTimeouts& ATimeouts);
