// The Windows backend's own helpers for failures: the system's text for an
// error number (FormatMessage, trailing line end and period removed).
#pragma once

#include <cstdint>
#include <string>

std::string WindowsErrorText(std::uint32_t ACode);
