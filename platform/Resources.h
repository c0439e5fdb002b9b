// Resources carried inside the program's own file: the skin, the logo, the
// banners, the agreement texts. Qt resources on Linux, RCDATA on Windows.
#pragma once

#include <string>

// The bytes of the raw-data resource AName ("WELCOME", "PROMO_1", ...).
// Raises EResNotFound when the program carries no such resource.
std::string LoadResourceBytes(const std::string& AName);
