/*
 * Finds a statistic's position by name and turns a time into the period number its values are
 * filed under.
 */
#include "server/players/StatisticCatalog.h"

#include <chrono>

namespace critter_server {

StatisticCatalog::StatisticCatalog(std::vector<StatisticDefinition> definitions)
    : definitions_(std::move(definitions)) {}

// Scans in configured order, so the first of two equal names wins.
std::optional<std::size_t> StatisticCatalog::Find(std::string_view name) const {
  for (std::size_t i = 0; i < definitions_.size(); ++i) {
    if (definitions_[i].name == name) return i;
  }
  return std::nullopt;
}

// The index is not checked; it must be below size().
std::int64_t StatisticCatalog::PeriodOf(std::size_t index, std::int64_t unixSeconds) const {
  return definitions_[index].restart == StatisticRestart::Monthly ? UtcMonthOf(unixSeconds) : 0;
}

std::int64_t StatisticCatalog::UtcMonthOf(std::int64_t unixSeconds) {
  using namespace std::chrono;
  // floor rounds towards the past, so -1 falls in December 1969 and gives month -1; truncation
  // would give 0. March 2024 gives 54 * 12 + 3 - 1 = 650.
  const sys_days day = floor<days>(sys_seconds(seconds(unixSeconds)));
  const year_month_day date(day);
  return (static_cast<int>(date.year()) - 1970) * 12 + static_cast<int>(static_cast<unsigned>(date.month())) - 1;
}

}  // namespace critter_server
