/*
 * Copies cells out of a libpq result as text, and parses integers from that text.
 */
#include "server/postgres/PgResult.h"

#include <stdexcept>

namespace critter_server {

std::string PgResult::Text(int row, int column) const {
  return std::string(PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::int64_t PgResult::Int(int row, int column) const {
  const std::string text = Text(row, column);
  try {
    return std::stoll(text);
  } catch (const std::exception&) {
    // SQL NULL ends up here too: libpq gives it as empty text, which stoll rejects.
    throw std::runtime_error("postgresql returned a non-integer where one was expected");
  }
}

}  // namespace critter_server
