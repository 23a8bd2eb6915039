#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace critter_server {

// One row of a board: the zero-based position, the player (the store's row number) and value.
struct BoardRow {
  std::int64_t position = 0;
  std::int64_t player = 0;
  int value = 0;
};

// One statistic's board for one period, in memory. Higher values come first; equal values
// are ordered by the post that first reached them (earlier first), then by player.
//
// An order-statistic list kept cache-friendly: the board is a run of sorted blocks of at most
// kBlockSize rows, with each block's last row in one array (found by binary search) and the
// block sizes in a Fenwick tree. A position, the top from any start and the rows around a
// player each cost O(log n) plus the rows returned, and touch only a few cache lines even with
// a million players; an update moves at most one block's rows. Players are the store's dense
// row numbers (0 and up). Not thread-safe; LeaderboardIndex locks.
class LeaderboardBoard {
 public:
  // Keeps the better of what the board holds and the offered value (the store has already
  // decided; a stale or repeated offer changes nothing).
  void Offer(std::int64_t player, int value, std::int64_t reachedSeq);
  void Remove(std::int64_t player);
  void Clear();

  std::size_t size() const { return size_; }
  std::optional<std::int64_t> PositionOf(std::int64_t player) const;
  // At most max rows from the start position on.
  std::vector<BoardRow> Rows(std::int64_t start, std::size_t max) const;
  // At most max rows with the player's row as central as the board allows; when the player
  // is not on the board, the last rows of the board.
  std::vector<BoardRow> RowsAround(std::int64_t player, std::size_t max) const;

 private:
  static constexpr std::size_t kBlockSize = 512;

  struct Key {
    int value = 0;
    std::int64_t reachedSeq = 0;
    std::int64_t player = -1;  // -1: no entry
  };
  static bool Better(const Key& a, const Key& b);

  const Key* EntryOf(std::int64_t player) const;
  std::size_t BlockFor(const Key& key) const;  // the block that holds or would hold key
  std::int64_t RowsBefore(std::size_t block) const;
  void AddToSize(std::size_t block, std::int64_t delta);
  void RebuildSizes();
  void Insert(const Key& key);
  void Erase(const Key& key);

  std::vector<std::vector<Key>> blocks_;
  std::vector<Key> lasts_;              // the last row of each block
  std::vector<std::int64_t> sizes_;     // Fenwick tree over the block sizes, 1-based
  std::vector<Key> entries_;            // indexed by player
  std::size_t size_ = 0;
};

}  // namespace critter_server
