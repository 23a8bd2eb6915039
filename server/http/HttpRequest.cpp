/*
 * Turns raw query, form and path text into decoded fields and looks fields up. ParseForm cuts at
 * '&' and '=' first and decodes each half with DecodeComponent afterwards, so an encoded "%26"
 * ends up inside a value and splits nothing.
 */
#include "server/http/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace critter_server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for most negative values and char may be signed, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string HttpRequest::Header(std::string_view name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::optional<std::string> HttpRequest::SingleQuery(const std::string& name) const {
  // "a=1&a=2" gives nothing for a, while a bare "a" gives an empty string.
  if (query.count(name) != 1) return std::nullopt;
  return query.find(name)->second;
}

std::string HttpRequest::DecodeComponent(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plusIsSpace) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, a plus sign. The i + 2 test keeps the lookahead in range, so
      // a final "%4" is copied unchanged.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;  // a stray '%' stays as it came
    }
  }
  return out;
}

HttpRequest::Fields HttpRequest::ParseForm(std::string_view text) {
  Fields fields;
  // "a&=2&&b=c=d" yields a with an empty value and b with "c=d"; the pair without a key and the
  // empty pair are dropped.
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    const std::string key = DecodeComponent(pair.substr(0, eq));
    if (key.empty()) continue;
    fields.emplace(key, eq == std::string_view::npos ? std::string() : DecodeComponent(pair.substr(eq + 1)));
  }
  return fields;
}

}  // namespace critter_server
