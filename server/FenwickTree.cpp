/*
 * Keeps partial sums so that adding a value and counting up to one each touch few cells.
 */
#include "server/FenwickTree.h"

#include <stdexcept>

namespace critter_server {

FenwickTree::FenwickTree(int maxValue) : sums_(static_cast<std::size_t>(maxValue) + 2, 0) {
  if (maxValue < 0) throw std::invalid_argument("maxValue");
}

void FenwickTree::Add(int value, std::int64_t delta) {
  const auto size = sums_.size();
  if (value < 0 || static_cast<std::size_t>(value) + 1 >= size) throw std::out_of_range("value");
  // i & (~i + 1) is the lowest set bit. Value 4 starts at cell 5, then updates 6, 8, 16;
  // CountAtMost(4) reads cells 5 and 4.
  for (std::size_t i = static_cast<std::size_t>(value) + 1; i < size; i += i & (~i + 1)) {
    sums_[i] += delta;
  }
  total_ += delta;
}

std::int64_t FenwickTree::CountAtMost(int value) const {
  if (value < 0) return 0;
  if (static_cast<std::size_t>(value) + 1 >= sums_.size()) return total_;
  std::int64_t sum = 0;
  for (std::size_t i = static_cast<std::size_t>(value) + 1; i > 0; i -= i & (~i + 1)) sum += sums_[i];
  return sum;
}

}  // namespace critter_server
