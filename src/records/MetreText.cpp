/*
 * Writes a height with at most seven significant digits, whatever the locale is.
 */
#include "records/MetreText.h"

#include <charconv>

std::string MetreText::Number(float metres) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, metres, std::chars_format::general, 7);
  return std::string(buffer, result.ptr);
}
