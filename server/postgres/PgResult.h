#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>

namespace critter_server {

// Owns one libpq result; values are read as text, the format every statement here asks for.
class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result) {}
  ~PgResult() { PQclear(result_); }
  PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  PgResult& operator=(PgResult&&) = delete;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const;
  std::int64_t Int(int row, int column) const;

 private:
  PGresult* result_;
};

}  // namespace critter_server
