#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace critter_server {

// One row of a board: the zero-based position, the player (the store's row number) and value.
struct BoardRow {
  std::int64_t position = 0;
  std::int64_t player = 0;
  int value = 0;
};

// One statistic's board for one period, in memory. Higher values come first; equal values
// are ordered by the post that first reached them (earlier first), then by player. Positions,
// the top from any start and the rows around a player each cost O(log n) plus the rows
// returned, through an order-statistic tree. Not thread-safe; LeaderboardIndex locks.
class LeaderboardBoard {
 public:
  // Keeps the better of what the board holds and the offered value (the store has already
  // decided; a stale or repeated offer changes nothing).
  void Offer(std::int64_t player, int value, std::int64_t reachedSeq);
  void Remove(std::int64_t player);
  void Clear();

  std::size_t size() const { return entries_.size(); }
  std::optional<std::int64_t> PositionOf(std::int64_t player) const;
  // At most max rows from the start position on.
  std::vector<BoardRow> Rows(std::int64_t start, std::size_t max) const;
  // At most max rows with the player's row as central as the board allows; when the player
  // is not on the board, the last rows of the board.
  std::vector<BoardRow> RowsAround(std::int64_t player, std::size_t max) const;

 private:
  struct Key {
    int value;
    std::int64_t reachedSeq;
    std::int64_t player;
  };
  struct Better {
    bool operator()(const Key& a, const Key& b) const {
      if (a.value != b.value) return a.value > b.value;
      if (a.reachedSeq != b.reachedSeq) return a.reachedSeq < b.reachedSeq;
      return a.player < b.player;
    }
  };
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, Better, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;

  Tree tree_;
  std::unordered_map<std::int64_t, Key> entries_;
};

}  // namespace critter_server
