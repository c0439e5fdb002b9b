// Percent-encoding of a whole collection URL (UTF-8). Scheme and host pass
// untouched; path and query follow different rules ("+" survives only in the
// query), so no library encoder fits. Pure function, any thread.
#pragma once

#include <string>

std::string EncodeHitUrl(const std::string& AUrl);
