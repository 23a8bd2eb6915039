/*
 * Turns text into query values and form bodies, and passes the default client to and from the
 * current Runtime. The two encoders differ only in the space: %20 in a query value, + in a form
 * field.
 */
#include "engine/services/HttpClient.h"

#include <cctype>

#include "engine/core/Runtime.h"

namespace engine {
namespace {
void AppendEscaped(std::string& out, const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  // Bytes must be unsigned: std::isalnum needs a non-negative value, and the shift below must give
  // an index from 0 to 15.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      // High four bits first: '/' is 0x2F, so hex[2] and hex[15] give %2F.
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0F]);
    }
  }
}
}  // namespace

HttpClient* HttpClient::Default() { return Runtime::Current().httpClient(); }
void HttpClient::SetDefault(HttpClient* client) { Runtime::Current().SetHttpClient(client); }

std::string HttpClient::QueryValue(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 0x0F]);
    }
  }
  return out;
}

std::string HttpClient::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out.push_back('&');
    AppendEscaped(out, key);
    out.push_back('=');
    AppendEscaped(out, value);
  }
  return out;
}

}  // namespace engine
