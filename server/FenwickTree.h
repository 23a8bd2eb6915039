#pragma once

#include <cstdint>
#include <vector>

namespace critter_server {

// Counts of values 0..maxValue with O(log maxValue) updates and prefix sums.
class FenwickTree {
 public:
  explicit FenwickTree(int maxValue);

  void Add(int value, std::int64_t delta);
  // How many values are <= value (0 below the range, everything above it).
  std::int64_t CountAtMost(int value) const;
  std::int64_t Total() const { return total_; }

 private:
  std::vector<std::int64_t> sums_;  // 1-based
  std::int64_t total_ = 0;
};

}  // namespace critter_server
