#include "transfer/uRequestTarget.h"

#include <charconv>

#include "platform/Text.h"
#include "transfer/uWinInetUtils.h"

namespace {

// A whole decimal int, as the form's number fields read them: blanks around it
// and one sign allowed, nothing else, no overflow.
bool ParseInt(const std::string& text, int& value) {
  std::string digits = TrimText(text);
  // from_chars takes a minus but no plus; a sign must stand before a digit.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.erase(0, 1);
  if (digits.empty() || digits.front() == '+' || (plus && digits.front() == '-')) return false;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  return error == std::errc() && stop == end;
}

bool StartsWithHttps(const std::string& url) {
  const std::string trimmed = TrimText(url);
  constexpr std::string_view kHttps = "https";
  if (trimmed.size() < kHttps.size()) return false;
  for (std::size_t i = 0; i < kHttps.size(); ++i) {
    const char ch = trimmed[i];
    if ((ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch) != kHttps[i]) return false;
  }
  return true;
}

}  // namespace

int ConnectPort(bool Secure, const std::string& PortText) {
  int port = 0;
  if (!ParseInt(PortText, port)) port = 0;
  if (Secure && port == 0) port = 443;
  return port;
}

TRequestTarget MakeRequestTarget(const std::string& Url) {
  TRequestTarget target;
  std::string port;
  ParseUrl(Url, target.User, target.Password, target.Host, port, target.Path);
  target.Secure = StartsWithHttps(Url);
  target.Port = ConnectPort(target.Secure, port);
  if (target.Path.empty()) target.Path = "/";
  return target;
}
