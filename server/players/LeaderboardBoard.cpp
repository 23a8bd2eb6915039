/*
 * Keeps players ranked best first and answers where a player stands and which rows follow a
 * position. Each player's key is held twice, in entries_ by player number and in a block by rank,
 * and Offer and Remove change both. To find a row, BlockFor searches lasts_ and a second binary
 * search looks inside that block; the Fenwick tree in sizes_ then turns the block into a count of
 * rows before it. A change must therefore leave blocks_, lasts_ and sizes_ in agreement.
 */
#include "server/players/LeaderboardBoard.h"

#include <algorithm>

namespace critter_server {

bool LeaderboardBoard::Better(const Key& a, const Key& b) {
  if (a.value != b.value) return a.value > b.value;
  if (a.reachedSeq != b.reachedSeq) return a.reachedSeq < b.reachedSeq;
  // The last tie-break keeps two different players from ever comparing equal, so a binary search
  // for a key ends at exactly one row.
  return a.player < b.player;
}

const LeaderboardBoard::Key* LeaderboardBoard::EntryOf(std::int64_t player) const {
  if (player < 0 || static_cast<std::size_t>(player) >= entries_.size()) return nullptr;
  const Key& key = entries_[static_cast<std::size_t>(player)];
  return key.player < 0 ? nullptr : &key;
}

void LeaderboardBoard::Offer(std::int64_t player, int value, std::int64_t reachedSeq) {
  if (player < 0) return;
  if (const Key* held = EntryOf(player)) {
    // A player's stored best only ever rises, so a higher value is the newer state.
    if (value <= held->value) return;
    // The old row can only be found by its old key, so it goes before entries_ is overwritten.
    // held points into entries_ and must not be used after the resize below.
    Erase(*held);
  }
  const Key key{value, reachedSeq, player};
  if (static_cast<std::size_t>(player) >= entries_.size()) entries_.resize(static_cast<std::size_t>(player) + 1);
  entries_[static_cast<std::size_t>(player)] = key;
  Insert(key);
}

void LeaderboardBoard::Remove(std::int64_t player) {
  const Key* held = EntryOf(player);
  if (!held) return;
  Erase(*held);
  entries_[static_cast<std::size_t>(player)] = Key{};
}

void LeaderboardBoard::Clear() {
  blocks_.clear();
  lasts_.clear();
  sizes_.clear();
  entries_.clear();
  size_ = 0;
}

// Needs at least one block, or lasts_.size() - 1 would wrap. Insert deals with an empty board
// first, and Erase and PositionOf look up keys that are on the board.
std::size_t LeaderboardBoard::BlockFor(const Key& key) const {
  const auto it = std::lower_bound(lasts_.begin(), lasts_.end(), key, Better);
  const auto block = static_cast<std::size_t>(it - lasts_.begin());
  return std::min(block, lasts_.size() - 1);  // past every block: the last one takes it
}

std::int64_t LeaderboardBoard::RowsBefore(std::size_t block) const {
  std::int64_t sum = 0;
  // Clearing the lowest set bit steps to the next range: for block 6 it adds sizes_[6], which
  // covers blocks 4 and 5, then sizes_[4], which covers blocks 0 to 3.
  for (std::size_t i = block; i > 0; i &= i - 1) sum += sizes_[i];
  return sum;
}

void LeaderboardBoard::AddToSize(std::size_t block, std::int64_t delta) {
  // Adding the lowest set bit steps to the next range that includes this block: block 2 updates
  // sizes_[3], then sizes_[4], then sizes_[8], as far as the tree reaches.
  for (std::size_t i = block + 1; i < sizes_.size(); i += i & (~i + 1)) sizes_[i] += delta;
}

void LeaderboardBoard::RebuildSizes() {
  sizes_.assign(blocks_.size() + 1, 0);
  for (std::size_t b = 0; b < blocks_.size(); ++b) AddToSize(b, static_cast<std::int64_t>(blocks_[b].size()));
}

void LeaderboardBoard::Insert(const Key& key) {
  ++size_;
  if (blocks_.empty()) {
    blocks_.push_back({key});
    lasts_.push_back(key);
    RebuildSizes();
    return;
  }
  const std::size_t b = BlockFor(key);
  std::vector<Key>& block = blocks_[b];
  block.insert(std::lower_bound(block.begin(), block.end(), key, Better), key);
  lasts_[b] = block.back();
  if (block.size() <= kBlockSize) {
    AddToSize(b, 1);
    return;
  }
  // Split the full block in two; the block list changes, so the sizes are counted afresh.
  std::vector<Key> upper(block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2), block.end());
  // A block of 513 rows keeps 256 here, and upper holds the other 257.
  block.resize(block.size() / 2);
  lasts_[b] = block.back();
  // upper.back() has to be read before upper is moved away. The insert into blocks_ may also move
  // the blocks, so the reference block is not used after it.
  lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, upper.back());
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
  RebuildSizes();
}

void LeaderboardBoard::Erase(const Key& key) {
  const std::size_t b = BlockFor(key);
  std::vector<Key>& block = blocks_[b];
  const auto it = std::lower_bound(block.begin(), block.end(), key, Better);
  if (it == block.end() || it->player != key.player) return;
  block.erase(it);
  --size_;
  if (!block.empty()) {
    lasts_[b] = block.back();
    AddToSize(b, -1);
    return;
  }
  // An empty block has no last row to put in lasts_, so it is removed.
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
  lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(b));
  RebuildSizes();
}

std::optional<std::int64_t> LeaderboardBoard::PositionOf(std::int64_t player) const {
  const Key* key = EntryOf(player);
  if (!key) return std::nullopt;
  const std::size_t b = BlockFor(*key);
  const std::vector<Key>& block = blocks_[b];
  const auto offset = std::lower_bound(block.begin(), block.end(), *key, Better) - block.begin();
  return RowsBefore(b) + offset;
}

std::vector<BoardRow> LeaderboardBoard::Rows(std::int64_t start, std::size_t max) const {
  std::vector<BoardRow> rows;
  if (start < 0 || static_cast<std::size_t>(start) >= size_ || max == 0) return rows;
  // Descend the Fenwick tree to the block holding position start.
  std::size_t block = 0;
  std::int64_t remaining = start;
  std::size_t step = 1;
  while (step * 2 < sizes_.size()) step *= 2;
  for (; step > 0; step /= 2) {
    // With block sizes 3, 2 and 4, start 4 skips the first block (3 <= 4) and ends in block 1 at
    // offset 1. On equality the block is skipped too, as the position is then the first row of the
    // next one.
    if (block + step < sizes_.size() && sizes_[block + step] <= remaining) {
      block += step;
      remaining -= sizes_[block];
    }
  }
  rows.reserve(std::min(max, size_ - static_cast<std::size_t>(start)));
  std::int64_t position = start;
  auto offset = static_cast<std::size_t>(remaining);
  for (; block < blocks_.size() && rows.size() < max; ++block, offset = 0) {
    const std::vector<Key>& keys = blocks_[block];
    for (; offset < keys.size() && rows.size() < max; ++offset, ++position) {
      rows.push_back(BoardRow{position, keys[offset].player, keys[offset].value});
    }
  }
  return rows;
}

std::vector<BoardRow> LeaderboardBoard::RowsAround(std::int64_t player, std::size_t max) const {
  const auto total = static_cast<std::int64_t>(size_);
  const auto count = static_cast<std::int64_t>(max);
  const std::optional<std::int64_t> position = PositionOf(player);
  // Half the rows above the player (the spare one of an even count below), then slid back
  // inside the board.
  std::int64_t start = position ? *position - (count - 1) / 2 : total - count;
  // With 12 rows and max 5, position 10 gives start 8, pulled back to 7 so that rows 7 to 11 fill
  // the page. A board shorter than max starts at 0.
  start = std::max<std::int64_t>(0, std::min(start, total - count));
  return Rows(start, max);
}

}  // namespace critter_server
