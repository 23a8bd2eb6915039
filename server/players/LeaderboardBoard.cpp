#include "server/players/LeaderboardBoard.h"

#include <algorithm>

namespace critter_server {

void LeaderboardBoard::Offer(std::int64_t player, int value, std::int64_t reachedSeq) {
  const Key key{value, reachedSeq, player};
  auto [it, inserted] = entries_.try_emplace(player, key);
  if (!inserted) {
    // A player's stored best only ever rises, so a higher value is the newer state.
    if (value <= it->second.value) return;
    tree_.erase(it->second);
    it->second = key;
  }
  tree_.insert(key);
}

void LeaderboardBoard::Remove(std::int64_t player) {
  const auto it = entries_.find(player);
  if (it == entries_.end()) return;
  tree_.erase(it->second);
  entries_.erase(it);
}

void LeaderboardBoard::Clear() {
  tree_.clear();
  entries_.clear();
}

std::optional<std::int64_t> LeaderboardBoard::PositionOf(std::int64_t player) const {
  const auto it = entries_.find(player);
  if (it == entries_.end()) return std::nullopt;
  return static_cast<std::int64_t>(tree_.order_of_key(it->second));
}

std::vector<BoardRow> LeaderboardBoard::Rows(std::int64_t start, std::size_t max) const {
  std::vector<BoardRow> rows;
  if (start < 0 || static_cast<std::size_t>(start) >= tree_.size()) return rows;
  rows.reserve(std::min(max, tree_.size() - static_cast<std::size_t>(start)));
  std::int64_t position = start;
  for (auto it = tree_.find_by_order(static_cast<std::size_t>(start)); it != tree_.end() && rows.size() < max;
       ++it, ++position) {
    rows.push_back(BoardRow{position, it->player, it->value});
  }
  return rows;
}

std::vector<BoardRow> LeaderboardBoard::RowsAround(std::int64_t player, std::size_t max) const {
  const auto total = static_cast<std::int64_t>(tree_.size());
  const auto count = static_cast<std::int64_t>(max);
  const std::optional<std::int64_t> position = PositionOf(player);
  // Half the rows above the player (the spare one of an even count below), then slid back
  // inside the board.
  std::int64_t start = position ? *position - (count - 1) / 2 : total - count;
  start = std::max<std::int64_t>(0, std::min(start, total - count));
  return Rows(start, max);
}

}  // namespace critter_server
