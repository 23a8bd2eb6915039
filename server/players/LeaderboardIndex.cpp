/*
 * Answers leaderboard requests from memory, with one board per catalog statistic, a directory of
 * player ids and names, and the set of banned players. Rebuild loads all three from the store;
 * later posts, new players and name changes are applied one by one. Reads share mutex_ and changes
 * take it exclusively. Offer and the board reads first call FollowClock, which reloads boards
 * whose period is over; it takes the lock itself, so it must be called before the caller locks.
 */
#include "server/players/LeaderboardIndex.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace critter_server {
namespace {

// Writes the lowest four bits first, from the right, and keeps leading zeros: 255 becomes
// 00000000000000ff. This reverses the parsing in ProfileOf.
std::string HexId(std::uint64_t id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, id >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[id & 15];
  return hex;
}

}  // namespace

LeaderboardIndex::LeaderboardIndex(PlayerStore& store, const StatisticCatalog& catalog, Clock clock)
    : store_(store), catalog_(catalog), clock_(std::move(clock)), boards_(catalog.size()) {}

void LeaderboardIndex::Rebuild() {
  std::unique_lock lock(mutex_);
  profiles_.clear();
  store_.ForEachPlayer([this](const PlayerRecord& player) {
    ProfileSlot(player.id) = ProfileOf(player);
  });
  // The revision is read before the list. A ban changed between the two reads then leaves an older
  // number here, and SyncModeration looks again instead of missing it.
  moderationRevision_ = store_.UserDataRevision();
  const std::vector<std::int64_t> banned = store_.PlayersWithUserData(kBanKey, "true");
  banned_ = std::unordered_set<std::int64_t>(banned.begin(), banned.end());
  const std::int64_t now = clock_();
  // Runs after banned_ is filled, because LoadBoard leaves banned players out.
  for (std::size_t i = 0; i < boards_.size(); ++i) LoadBoard(i, catalog_.PeriodOf(i, now));
}

// The caller holds mutex_ exclusively, as the board is empty for a moment while it is refilled.
void LeaderboardIndex::LoadBoard(std::size_t statistic, std::int64_t period) {
  Board& board = boards_[statistic];
  board.rows.Clear();
  board.period = period;
  store_.ForEachStatistic(catalog_[statistic].name, period, [&](const StoredStatistic& entry) {
    if (!banned_.count(entry.player)) board.rows.Offer(entry.player, entry.value, entry.reachedSeq);
  });
}

// Brings the boards in line with the bans in the store. The board reads here do not call it, so a
// caller that needs fresh bans has to do so first.
void LeaderboardIndex::SyncModeration() {
  const std::int64_t revision = store_.UserDataRevision();
  {
    std::shared_lock lock(mutex_);
    // The usual case: nothing has changed, and the cost is one revision read and a shared lock.
    if (revision == moderationRevision_) return;
  }
  // The store is queried with no lock held, so other requests can go on reading the boards
  // meanwhile.
  const std::vector<std::int64_t> list = store_.PlayersWithUserData(kBanKey, "true");
  const std::unordered_set<std::int64_t> banned(list.begin(), list.end());
  std::unique_lock lock(mutex_);
  if (revision <= moderationRevision_) return;  // another request applied this or a newer one
  for (std::int64_t player : banned) {
    if (banned_.count(player)) continue;
    for (Board& board : boards_) board.rows.Remove(player);
  }
  std::vector<std::int64_t> lifted;
  // Players whose ban has ended are collected before banned_ is replaced, since the old set is
  // what shows who they were.
  for (std::int64_t player : banned_) {
    if (!banned.count(player)) lifted.push_back(player);
  }
  banned_ = banned;
  for (std::int64_t player : lifted) Restore(player);
  moderationRevision_ = revision;
}

// Offer skips banned players, so their results have to come back from the store. Entries of a
// period the board is not showing are passed over.
void LeaderboardIndex::Restore(std::int64_t player) {
  for (const StoredStatistic& entry : store_.StatisticsOf(player)) {
    const auto statistic = catalog_.Find(entry.statistic);
    if (statistic && boards_[*statistic].period == entry.period) {
      boards_[*statistic].rows.Offer(player, entry.value, entry.reachedSeq);
    }
  }
}

// The hex id is kept as a 64-bit number, which takes less room than a string for each player in
// the directory.
LeaderboardIndex::Profile LeaderboardIndex::ProfileOf(const PlayerRecord& player) {
  return Profile{std::strtoull(player.playerId.c_str(), nullptr, 16), player.displayName};
}

LeaderboardIndex::Profile& LeaderboardIndex::ProfileSlot(std::int64_t player) {
  const auto slot = static_cast<std::size_t>(std::max<std::int64_t>(player, 0));
  // At least doubles the directory, so new players do not cause a copy each time: slot 1000 on a
  // full directory of 1000 grows it to 2000. Growing moves the profiles, so callers hold the
  // exclusive lock and use the returned reference at once.
  if (slot >= profiles_.size()) profiles_.resize(std::max(slot + 1, profiles_.size() * 2));
  return profiles_[slot];
}

void LeaderboardIndex::AddPlayer(const PlayerRecord& player) {
  std::unique_lock lock(mutex_);
  ProfileSlot(player.id) = ProfileOf(player);
}

void LeaderboardIndex::SetDisplayName(std::int64_t player, const std::string& displayName) {
  std::unique_lock lock(mutex_);
  ProfileSlot(player).displayName = displayName;
}

void LeaderboardIndex::Offer(const std::vector<StoredStatistic>& stored) {
  FollowClock();
  std::unique_lock lock(mutex_);
  for (const StoredStatistic& entry : stored) {
    if (banned_.count(entry.player)) continue;
    const auto statistic = catalog_.Find(entry.statistic);
    // An entry for another period is dropped. If that period is newer than the board's, the reload
    // in FollowClock reads it from the store.
    if (statistic && boards_[*statistic].period == entry.period) {
      boards_[*statistic].rows.Offer(entry.player, entry.value, entry.reachedSeq);
    }
  }
}

void LeaderboardIndex::FollowClock() {
  const std::int64_t now = clock_();
  auto stale = [&](std::size_t i) { return boards_[i].period != catalog_.PeriodOf(i, now); };
  {
    std::shared_lock lock(mutex_);
    bool any = false;
    for (std::size_t i = 0; i < boards_.size() && !any; ++i) any = stale(i);
    if (!any) return;
  }
  std::unique_lock lock(mutex_);
  // Loaded rather than emptied: posts of the new month may already be in the store.
  for (std::size_t i = 0; i < boards_.size(); ++i) {
    // Tested again under the exclusive lock, because another thread may have reloaded the board
    // between the two locks.
    if (stale(i)) LoadBoard(i, catalog_.PeriodOf(i, now));
  }
}

std::vector<LeaderboardEntry> LeaderboardIndex::Named(const std::vector<BoardRow>& rows) const {
  std::vector<LeaderboardEntry> named;
  named.reserve(rows.size());
  // The rows' players lie anywhere in a big board's directory: ask for all of them at once
  // rather than waiting on each in turn.
  for (const BoardRow& row : rows) {
    if (row.player >= 0 && static_cast<std::size_t>(row.player) < profiles_.size()) {
      __builtin_prefetch(&profiles_[static_cast<std::size_t>(row.player)]);
    }
  }
  for (const BoardRow& row : rows) {
    // A player missing from the directory still gets a row, with the position and value but an
    // empty id and name.
    LeaderboardEntry entry{row.position, "", "", row.value};
    if (row.player >= 0 && static_cast<std::size_t>(row.player) < profiles_.size()) {
      const Profile& profile = profiles_[static_cast<std::size_t>(row.player)];
      entry.playerId = HexId(profile.playerId);
      entry.displayName = profile.displayName;
    }
    named.push_back(std::move(entry));
  }
  return named;
}

// statistic indexes boards_ unchecked, here and in the three methods below, so it must be a valid
// catalog index.
std::vector<LeaderboardEntry> LeaderboardIndex::Top(std::size_t statistic, std::int64_t start, std::size_t max) {
  FollowClock();
  std::shared_lock lock(mutex_);
  return Named(boards_[statistic].rows.Rows(start, max));
}

std::vector<LeaderboardEntry> LeaderboardIndex::Around(std::size_t statistic, std::int64_t player, std::size_t max) {
  FollowClock();
  // Held until Named has finished, since that reads profiles_, which AddPlayer may move.
  std::shared_lock lock(mutex_);
  return Named(boards_[statistic].rows.RowsAround(player, max));
}

std::optional<std::int64_t> LeaderboardIndex::PositionOf(std::size_t statistic, std::int64_t player) {
  FollowClock();
  std::shared_lock lock(mutex_);
  // Empty when the player has no row in the current period, which includes banned players.
  return boards_[statistic].rows.PositionOf(player);
}

std::size_t LeaderboardIndex::PlayersOn(std::size_t statistic) {
  FollowClock();
  std::shared_lock lock(mutex_);
  return boards_[statistic].rows.size();
}

}  // namespace critter_server
