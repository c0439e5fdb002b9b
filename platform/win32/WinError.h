// The Windows backend's own helpers for failures: the system's text for an
// error number (FormatMessage, trailing line end and period removed).
#pragma once

#include <cstdint>
#include <string>

// The text of ACode from the system, or from the module named AModule first
// (L"wininet.dll" for WinInet's numbers); empty when neither knows it.
std::wstring FormatErrorText(std::uint32_t ACode, const wchar_t* AModule = nullptr);
// Removes the line end and period that system messages carry.
std::wstring TrimErrorText(std::wstring AText);

// ACode's system text, or "System error N" when the system has none.
std::string WindowsErrorText(std::uint32_t ACode);
