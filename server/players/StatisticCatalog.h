#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/players/PlayerConfig.h"

namespace critter_server {

// The configured statistics, looked up by name, and the period a moment belongs to for each:
// 0 for a statistic that never restarts, the UTC calendar month (months since January 1970)
// for a monthly one.
class StatisticCatalog {
 public:
  explicit StatisticCatalog(std::vector<StatisticDefinition> definitions);

  std::size_t size() const { return definitions_.size(); }
  const StatisticDefinition& operator[](std::size_t index) const { return definitions_[index]; }
  std::optional<std::size_t> Find(std::string_view name) const;

  std::int64_t PeriodOf(std::size_t index, std::int64_t unixSeconds) const;
  static std::int64_t UtcMonthOf(std::int64_t unixSeconds);

 private:
  std::vector<StatisticDefinition> definitions_;
};

}  // namespace critter_server
