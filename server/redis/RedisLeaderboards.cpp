/*
 * Keeps ranked boards in Redis with Lua scripts, each of which reads or changes a board in one
 * atomic step. Writes run inside AfterDurableWrite, which sets stale_ on failure; the next read,
 * write or moderation sync then reloads everything through RebuildAll. Reads go through Query,
 * which runs a script on the current period's board, loads the board if the answer is nil, and
 * tries once more. Loads in this process are serialised by rebuildMutex_. SyncModeration compares
 * the store's revision with seenRevision_ and applies only the difference in bans.
 */
#include "server/redis/RedisLeaderboards.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "server/http/ServiceUnavailable.h"
#include "server/players/LeaderboardIndex.h"

namespace critter_server {
namespace {

constexpr const char* kDirectoryKey = "critter:players";
constexpr const char* kBannedKey = "critter:boards:banned";
// Set as the last step of RebuildAll; while it is missing, Warm and EnsureLoaded load everything
// instead of one board.
constexpr const char* kReadyKey = "critter:boards:ready";
// Holds the store revision whose bans the banned set reflects, so that instances can tell whether
// another has already applied it.
constexpr const char* kModerationKey = "critter:boards:moderation";
// Rows per command, which bounds both the memory held here and the time one script blocks Redis. A
// board row takes three arguments, so a full chunk carries 6000 of them.
constexpr std::size_t kLoadChunk = 2000;

// Every script takes the same keys: the board, its member index, its loaded marker, the
// directory and the banned set.
constexpr const char* kKeyCount = "5";

// ARGV: 'check' or 'load', then (player, member, score) per row. A row replaces the player's
// entry only when it is better; a banned player's rows are skipped. 0 when 'check' finds the
// board unloaded.
const char* const kOfferScript = R"lua(
if ARGV[1] == 'check' and redis.call('EXISTS', KEYS[3]) == 0 then return 0 end
for i = 2, #ARGV, 3 do
  local player, member, score = ARGV[i], ARGV[i + 1], tonumber(ARGV[i + 2])
  if redis.call('SISMEMBER', KEYS[5], player) == 0 then
    local held = redis.call('HGET', KEYS[2], player)
    local heldScore = held and redis.call('ZSCORE', KEYS[1], held)
    if not heldScore or tonumber(heldScore) > score then
      if held then redis.call('ZREM', KEYS[1], held) end
      redis.call('ZADD', KEYS[1], score, member)
      redis.call('HSET', KEYS[2], player, member)
    end
  end
end
return 1
)lua";

// ARGV: players to take off the board.
const char* const kRemoveScript = R"lua(
for i = 1, #ARGV do
  local held = redis.call('HGET', KEYS[2], ARGV[i])
  if held then
    redis.call('ZREM', KEYS[1], held)
    redis.call('HDEL', KEYS[2], ARGV[i])
  end
end
return 1
)lua";

// ARGV: the player. Nil when the board is unloaded, {} when the player is not on it.
const char* const kPositionScript = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return false end
local held = redis.call('HGET', KEYS[2], ARGV[1])
local rank = held and redis.call('ZRANK', KEYS[1], held)
if not rank then return {} end
return {rank}
)lua";

// No ARGV. The count is wrapped in an array, so an empty board answers {0}, while false becomes
// the nil reply that Query takes to mean unloaded.
const char* const kCountScript = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return false end
return {redis.call('ZCARD', KEYS[1])}
)lua";

// ARGV: 'top' and the start position, or 'around' and the player; then the row count.
// {start, then (player, score, directory entry) per row}, nil when the board is unloaded.
// Around puts half the rows above the player (the spare one of an even count below), slid
// back inside the board; a player not on it gets the last rows.
const char* const kPageScript = R"lua(
if redis.call('EXISTS', KEYS[3]) == 0 then return false end
local count = tonumber(ARGV[3])
local start = 0
if ARGV[1] == 'top' then
  start = tonumber(ARGV[2])
else
  local total = redis.call('ZCARD', KEYS[1])
  local held = redis.call('HGET', KEYS[2], ARGV[2])
  local rank = held and redis.call('ZRANK', KEYS[1], held)
  if rank then start = rank - math.floor((count - 1) / 2) else start = total - count end
  start = math.max(0, math.min(start, total - count))
end
local rows = redis.call('ZRANGE', KEYS[1], start, start + count - 1, 'WITHSCORES')
local out = {start}
if #rows == 0 then return out end
local players = {}
for i = 1, #rows, 2 do players[#players + 1] = string.sub(rows[i], 17) end
local names = redis.call('HMGET', KEYS[4], unpack(players))
for i = 1, #players do
  out[#out + 1] = players[i]
  out[#out + 1] = rows[2 * i]
  out[#out + 1] = names[i] or ''
end
return out
)lua";

// Raises the applied moderation revision, never lowers it.
const char* const kRaiseRevisionScript = R"lua(
local applied = tonumber(redis.call('GET', KEYS[1]) or '-1')
if tonumber(ARGV[1]) > applied then redis.call('SET', KEYS[1], ARGV[1]) end
return 1
)lua";

// Sixteen digits and the terminator fill the buffer. Zero padding makes byte order equal number
// order for values from 0 up: 9 ends in "09" and 10 in "0a", where plain decimal text would put
// "10" before "9". The page script also relies on the width, as it cuts the player out of a member
// from character 17 on.
std::string Hex16(std::int64_t number) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<std::uint64_t>(number));
  return text;
}

// Must stay the same text as the second half of a member: the page script uses that half as the
// directory field.
std::string PlayerField(std::int64_t player) { return Hex16(player); }

// Equal scores sort by member bytes: earlier post first, then lower row number.
std::string MemberOf(const StoredStatistic& row) { return Hex16(row.reachedSeq) + Hex16(row.player); }

// Negated because Redis ranks the lowest score first: 250 is stored as "-250" and so stands ahead
// of 100, stored as "-100". Widened before the minus, since negating the smallest int would
// overflow.
std::string ScoreOf(int value) { return std::to_string(-static_cast<std::int64_t>(value)); }

// Readers split at the first space, so the player id must not contain one, while the name may: "p7
// Ann Lee" gives "p7" and "Ann Lee".
std::string DirectoryEntry(const std::string& playerId, const std::string& displayName) {
  return playerId + " " + displayName;
}

// A nil reply yields an empty string; SyncModeration uses this to recognise a missing revision.
std::string Text(const redisReply& reply) {
  if (reply.type != REDIS_REPLY_STRING && reply.type != REDIS_REPLY_STATUS) return {};
  return std::string(reply.str, reply.len);
}

// Checks type and bounds before the access, so a reply of another shape raises an exception
// instead of reading past the array.
const redisReply& Element(const redisReply& reply, std::size_t i) {
  if (reply.type != REDIS_REPLY_ARRAY || i >= reply.elements) {
    throw std::runtime_error("redis answered in an unexpected shape");
  }
  return *reply.element[i];
}

std::int64_t Integer(const redisReply& reply) {
  if (reply.type != REDIS_REPLY_INTEGER) throw std::runtime_error("redis answered in an unexpected shape");
  return reply.integer;
}

}  // namespace

// The store and the catalog are held by reference and must outlive this object.
RedisLeaderboards::RedisLeaderboards(std::string host, int port, PlayerStore& store, const StatisticCatalog& catalog,
                                     Clock clock)
    : pool_(std::move(host), port), store_(store), catalog_(catalog), clock_(std::move(clock)) {}

// Callers append their ARGV to the result and also read key names out of it by index: 3 is the
// board, 4 its member index and 5 its loaded marker. Changing the order here breaks EnsureLoaded
// and LoadBoard as well as the scripts.
RedisLeaderboards::Command RedisLeaderboards::Script(const char* script, std::size_t statistic,
                                                     std::int64_t period) const {
  const std::string board = "critter:board:" + catalog_[statistic].name + ":" + std::to_string(period);
  return {"EVAL", script, kKeyCount, board, board + ":members", board + ":loaded", kDirectoryKey, kBannedKey};
}

void RedisLeaderboards::Warm() {
  std::lock_guard rebuilding(rebuildMutex_);
  RedisConnectionPool::Lease redis(pool_);
  if (redis->Command({"EXISTS", kReadyKey})->integer == 0) RebuildAll(*redis);
  redis.Done();
}

void RedisLeaderboards::Rebuild() {
  std::lock_guard rebuilding(rebuildMutex_);
  RedisConnectionPool::Lease redis(pool_);
  RebuildAll(*redis);
  redis.Done();
}

// The lock moves out to the caller, which keeps it for as long as its load runs.
std::unique_lock<std::mutex> RedisLeaderboards::LockForLoading(Waits waits) {
  std::unique_lock lock(rebuildMutex_, std::defer_lock);
  if (waits == Waits::Yes) {
    lock.lock();
  } else if (!lock.try_lock()) {
    throw ServiceUnavailable("the boards are being loaded from the store");
  }
  return lock;
}

void RedisLeaderboards::RecoverIfStale(Waits waits) {
  // The plain check keeps ordinary requests away from the mutex. The flag is tested again under
  // the lock, because another thread may have finished the reload while this one waited.
  if (!stale_.load()) return;
  const auto rebuilding = LockForLoading(waits);
  // Cleared first: a write failing while the rebuild runs marks it again.
  if (!stale_.exchange(false)) return;
  try {
    RedisConnectionPool::Lease redis(pool_);
    RebuildAll(*redis);
    redis.Done();
  } catch (...) {
    // The rebuild did not finish, so the flag goes back up and a later request tries again.
    stale_ = true;
    throw;
  }
}

void RedisLeaderboards::EnsureLoaded(std::size_t statistic, std::int64_t period, Waits waits) {
  // One load at a time in this process; another instance may load the same board at once,
  // which is harmless: loading only merges.
  const auto rebuilding = LockForLoading(waits);
  RedisConnectionPool::Lease redis(pool_);
  // Only its key names are used; the script itself is not run.
  const Command probe = Script(kCountScript, statistic, period);
  // The markers are read under the lock, so a writer that waited for another thread's load finds
  // the board present and does not load it a second time.
  const auto replies = redis->Pipeline({{"EXISTS", kReadyKey}, {"EXISTS", probe[5]}});
  if (replies[0]->integer == 0) {
    RebuildAll(*redis);
  } else if (replies[1]->integer == 0) {
    LoadBoard(*redis, statistic, period);
  }
  redis.Done();
}

void RedisLeaderboards::RebuildAll(RedisConnection& redis) {
  // The revision is read before the list, so a ban set meanwhile is applied by a later sync.
  const std::int64_t revision = store_.UserDataRevision();
  std::vector<std::string> banned;
  for (std::int64_t player : store_.PlayersWithUserData(LeaderboardIndex::kBanKey, "true")) {
    banned.push_back(PlayerField(player));
  }
  Command addBanned{"SADD", kBannedKey};
  addBanned.insert(addBanned.end(), banned.begin(), banned.end());
  // The transaction swaps the set and its revision in one step. Without it, another instance could
  // offer a banned player's row between the DEL and the SADD. This comes before the boards are
  // loaded, since the offer script skips players in this set.
  std::vector<Command> moderation{{"MULTI"}, {"DEL", kBannedKey}};
  // SADD without members is an error, so an empty list leaves just the DEL.
  if (!banned.empty()) moderation.push_back(addBanned);
  moderation.push_back({"SET", kModerationKey, std::to_string(revision)});
  moderation.push_back({"EXEC"});
  redis.Pipeline(moderation);

  LoadDirectory(redis);
  const std::int64_t now = clock_();
  for (std::size_t i = 0; i < catalog_.size(); ++i) LoadBoard(redis, i, catalog_.PeriodOf(i, now));
  // Players banned while this instance could not reach Redis may still stand on a board.
  RemoveFromBoards(redis, banned);
  // Comes last: if the marker was missing and a step above failed, it stays missing and the next
  // EnsureLoaded starts the whole load again.
  redis.Command({"SET", kReadyKey, "1"});
  seenRevision_ = revision;
}

// Writes the directory in chunks; HSET overwrites the entries it names and leaves others alone.
// With 4500 players the callback flushes twice at 2000 and the final flush sends the remaining
// 500.
void RedisLeaderboards::LoadDirectory(RedisConnection& redis) {
  Command chunk{"HSET", kDirectoryKey};
  auto flush = [&] {
    // Guards against an HSET with no fields, as happens with no players or an exact multiple of
    // the chunk size.
    if (chunk.size() > 2) redis.Command(chunk);
    chunk.resize(2);
  };
  store_.ForEachPlayer([&](const PlayerRecord& player) {
    chunk.push_back(PlayerField(player.id));
    chunk.push_back(DirectoryEntry(player.playerId, player.displayName));
    if (chunk.size() >= 2 + 2 * kLoadChunk) flush();
  });
  flush();
}

void RedisLeaderboards::LoadBoard(RedisConnection& redis, std::size_t statistic, std::int64_t period) {
  Command chunk = Script(kOfferScript, statistic, period);
  // In this mode the script does not ask for the loaded marker, which is still missing during a
  // first load.
  chunk.push_back("load");
  const std::size_t head = chunk.size();
  auto flush = [&] {
    if (chunk.size() > head) redis.Command(chunk);
    chunk.resize(head);
  };
  store_.ForEachStatistic(catalog_[statistic].name, period, [&](const StoredStatistic& row) {
    chunk.push_back(PlayerField(row.player));
    chunk.push_back(MemberOf(row));
    chunk.push_back(ScoreOf(row.value));
    if (chunk.size() >= head + 3 * kLoadChunk) flush();
  });
  flush();
  // The marker is written only after the last row is in, so a first load that fails halfway leaves
  // the board unloaded rather than passing for complete.
  std::vector<Command> finish{{"SET", chunk[5], "1"}};
  // Nobody asks for last month's board once this one is loaded.
  if (catalog_[statistic].restart == StatisticRestart::Monthly) {
    // Built just for the key names of the period before, whose board, member index and marker are
    // deleted together.
    const Command previous = Script(kOfferScript, statistic, period - 1);
    finish.push_back({"DEL", previous[3], previous[4], previous[5]});
  }
  redis.Pipeline(finish);
}

std::vector<std::pair<std::size_t, std::int64_t>> RedisLeaderboards::OfferRows(
    RedisConnection& redis, const std::vector<StoredStatistic>& stored, bool check) {
  // Read once, so that filtering the rows and reporting unloaded boards use the same period even
  // if a month turns in between.
  const std::int64_t now = clock_();
  std::map<std::size_t, Command> byBoard;
  for (const StoredStatistic& row : stored) {
    const auto statistic = catalog_.Find(row.statistic);
    // Rows of unknown statistics or of a period other than the current one are dropped here, so
    // callers may pass everything the store returns for a player.
    if (!statistic || catalog_.PeriodOf(*statistic, now) != row.period) continue;
    Command& command = byBoard[*statistic];
    if (command.empty()) {
      command = Script(kOfferScript, *statistic, row.period);
      command.push_back(check ? "check" : "load");
    }
    command.push_back(PlayerField(row.player));
    command.push_back(MemberOf(row));
    command.push_back(ScoreOf(row.value));
  }
  std::vector<Command> commands;
  // Moves the commands out but leaves the map's keys in place. The loop below walks the same keys
  // in the same order, which is what pairs each reply with its board.
  for (auto& [statistic, command] : byBoard) commands.push_back(std::move(command));
  const auto replies = redis.Pipeline(commands);
  std::vector<std::pair<std::size_t, std::int64_t>> unloaded;
  std::size_t i = 0;
  for (const auto& [statistic, command] : byBoard) {
    if (Integer(*replies[i++]) == 0) unloaded.emplace_back(statistic, catalog_.PeriodOf(statistic, now));
  }
  return unloaded;
}

// Takes the players off the current period's boards only. The script ignores those who are not on
// a board, so the list may be wider than needed.
void RedisLeaderboards::RemoveFromBoards(RedisConnection& redis, const std::vector<std::string>& players) {
  if (players.empty()) return;
  const std::int64_t now = clock_();
  std::vector<Command> commands;
  for (std::size_t i = 0; i < catalog_.size(); ++i) {
    Command command = Script(kRemoveScript, i, catalog_.PeriodOf(i, now));
    command.insert(command.end(), players.begin(), players.end());
    commands.push_back(std::move(command));
  }
  redis.Pipeline(commands);
}

void RedisLeaderboards::AfterDurableWrite(const std::function<void()>& write) {
  try {
    // An earlier failure is mended first. If this throws, the new write is skipped, but the flag
    // set below leads to a reload that picks it up from the store.
    RecoverIfStale(Waits::Yes);
    write();
  } catch (...) {
    // The store has the write and Redis may not: only a load from the store mends that.
    stale_ = true;
    throw;
  }
}

void RedisLeaderboards::Offer(const std::vector<StoredStatistic>& stored) {
  AfterDurableWrite([&] {
    std::vector<std::pair<std::size_t, std::int64_t>> unloaded;
    {
      // The inner block ends the lease before EnsureLoaded borrows a connection of its own.
      RedisConnectionPool::Lease redis(pool_);
      unloaded = OfferRows(*redis, stored, true);
      redis.Done();
    }
    if (unloaded.empty()) return;
    for (const auto& [statistic, period] : unloaded) EnsureLoaded(statistic, period, Waits::Yes);
    // Offered again after the load: another instance's load may have read the store before
    // this post was committed.
    RedisConnectionPool::Lease redis(pool_);
    // Runs without the marker check. Offering all rows a second time is harmless: the script
    // replaces an entry only for a strictly better score, so a row already there changes nothing.
    OfferRows(*redis, stored, false);
    redis.Done();
  });
}

void RedisLeaderboards::AddPlayer(const PlayerRecord& player) {
  try {
    AfterDurableWrite([&] {
      RedisConnectionPool::Lease redis(pool_);
      const std::string entry = DirectoryEntry(player.playerId, player.displayName);
      redis->Command({"HSET", kDirectoryKey, PlayerField(player.id), entry});
      redis.Done();
    });
  } catch (const ServiceUnavailable& e) {
    // The flag is already set by AfterDurableWrite, so a later request reloads the directory with
    // this player in it. Exceptions of other types still reach the caller.
    std::fprintf(stderr, "critter-server: boards will be loaded again: %s\n", e.what());
  }
}

void RedisLeaderboards::SetDisplayName(std::int64_t player, const std::string& displayName) {
  // The player id stays as the directory has it; only the name after the first space changes.
  static const char* const kRenameScript = R"lua(
local entry = redis.call('HGET', KEYS[1], ARGV[1])
if not entry then return 0 end
local space = string.find(entry, ' ', 1, true)
redis.call('HSET', KEYS[1], ARGV[1], string.sub(entry, 1, space) .. ARGV[2])
return 1
)lua";
  AfterDurableWrite([&] {
    RedisConnectionPool::Lease redis(pool_);
    // For the entry "p7 Ann" and the new name "Bo Lee", the space is at 3, so the script keeps "p7
    // " and stores "p7 Bo Lee". Doing this inside Redis avoids a read and a write that another
    // instance could come between.
    const bool known = redis->Command({"EVAL", kRenameScript, "1", kDirectoryKey, PlayerField(player), displayName})
                           ->integer == 1;
    redis.Done();
    // Not in the directory: Redis lost it, and the next load from the store brings the name.
    if (!known) stale_ = true;
  });
}

void RedisLeaderboards::SyncModeration() {
  RecoverIfStale(Waits::No);
  // Read before the list of bans. A ban set between the two reads is then merely applied early,
  // and its higher revision triggers another sync; the other way round it could be missed.
  const std::int64_t revision = store_.UserDataRevision();
  if (revision == seenRevision_.load()) return;
  std::set<std::string> banned;
  for (std::int64_t player : store_.PlayersWithUserData(LeaderboardIndex::kBanKey, "true")) {
    banned.insert(PlayerField(player));
  }
  RedisConnectionPool::Lease redis(pool_);
  const auto replies = redis->Pipeline({{"GET", kModerationKey}, {"SMEMBERS", kBannedKey}});
  const std::string applied = Text(*replies[0]);
  // Another instance has already applied this revision or a later one: with 12 applied and 11 or
  // 12 read here, there is nothing left to do but remember it.
  if (!applied.empty() && std::stoll(applied) >= revision) {
    seenRevision_ = revision;
    return redis.Done();
  }
  std::set<std::string> held;
  for (std::size_t i = 0; i < replies[1]->elements; ++i) held.insert(Text(*replies[1]->element[i]));
  std::vector<std::string> newlyBanned;
  std::vector<std::int64_t> lifted;
  for (const std::string& player : banned) {
    // Only the difference is sent. Players already in the set were taken off the boards when they
    // were added.
    if (!held.count(player)) newlyBanned.push_back(player);
  }
  Command unban{"SREM", kBannedKey};
  for (const std::string& player : held) {
    if (banned.count(player)) continue;
    unban.push_back(player);
    // Turns the fixed-width hex back into the row number: "000000000000002a" gives 42. Parsed as
    // unsigned because Hex16 printed the bits as unsigned.
    lifted.push_back(static_cast<std::int64_t>(std::stoull(player, nullptr, 16)));
  }
  // Banned first, so no offer slips in between the removal and the ban.
  if (!newlyBanned.empty()) {
    Command ban{"SADD", kBannedKey};
    ban.insert(ban.end(), newlyBanned.begin(), newlyBanned.end());
    redis->Command(ban);
    RemoveFromBoards(*redis, newlyBanned);
  }
  if (!lifted.empty()) {
    // Must come before the offers, since the script skips rows of players still in the banned set.
    redis->Command(unban);
    // The result can be ignored: a board reported as unloaded gets these rows from the store when
    // it is loaded.
    for (std::int64_t player : lifted) OfferRows(*redis, store_.StatisticsOf(player), true);
  }
  // Written after the changes it stands for, and only ever raised, so a slower instance finishing
  // late cannot set an older revision over a newer one.
  redis->Command({"EVAL", kRaiseRevisionScript, "1", kModerationKey, std::to_string(revision)});
  redis.Done();
  // Remembered last, so after an exception above the next sync does not skip this revision.
  seenRevision_ = revision;
}

RedisReply RedisLeaderboards::Query(std::size_t statistic, const char* script, const std::vector<std::string>& args) {
  RecoverIfStale(Waits::No);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Worked out again for each attempt, so a month that turns during the load sends the second
    // attempt to the new board.
    const std::int64_t period = catalog_.PeriodOf(statistic, clock_());
    Command command = Script(script, statistic, period);
    command.insert(command.end(), args.begin(), args.end());
    RedisConnectionPool::Lease redis(pool_);
    RedisReply reply = redis->Command(command);
    redis.Done();
    // Nil means the board is not loaded. An empty array is a valid answer from a loaded board and
    // is returned as it is.
    if (reply->type != REDIS_REPLY_NIL) return reply;
    EnsureLoaded(statistic, period, Waits::No);
  }
  throw ServiceUnavailable("redis lost the boards again while they were loaded");
}

std::vector<LeaderboardEntry> RedisLeaderboards::Page(std::size_t statistic, const std::vector<std::string>& args) {
  const RedisReply reply = Query(statistic, kPageScript, args);
  const std::int64_t start = Integer(Element(*reply, 0));
  std::vector<LeaderboardEntry> rows;
  // The reply is flat: the start position, then three elements per row. Two rows make seven
  // elements, read at i = 1 and i = 4; a lone start position gives an empty page.
  for (std::size_t i = 1; i + 2 < reply->elements; i += 3) {
    LeaderboardEntry entry;
    entry.position = start + static_cast<std::int64_t>(rows.size());
    // Undoes the negation of ScoreOf: "-250" becomes 250.
    entry.value = static_cast<int>(-std::stoll(Text(Element(*reply, i + 1))));
    const std::string directory = Text(Element(*reply, i + 2));
    const std::size_t space = directory.find(' ');
    // A player without a directory entry still gets a row, with id and name left unset. Skipping
    // it would shift the positions of the rows after it.
    if (space != std::string::npos) {
      entry.playerId = directory.substr(0, space);
      entry.displayName = directory.substr(space + 1);
    }
    rows.push_back(std::move(entry));
  }
  return rows;
}

std::vector<LeaderboardEntry> RedisLeaderboards::Top(std::size_t statistic, std::int64_t start, std::size_t max) {
  // Both cases would mean something else to ZRANGE: a negative start counts from the end of the
  // set, and start 0 with count 0 gives the range 0 to -1, which is the whole board. A start past
  // the end simply yields no rows.
  if (start < 0 || max == 0) return {};
  return Page(statistic, {"top", std::to_string(start), std::to_string(max)});
}

// For a player at position 10 on a board of 100, max 5 gives a start of 8 and rows 8 to 12, while
// max 4 gives rows 9 to 12. At position 1 with max 5 the start would be -1 and is moved to 0.
std::vector<LeaderboardEntry> RedisLeaderboards::Around(std::size_t statistic, std::int64_t player, std::size_t max) {
  if (max == 0) return {};
  return Page(statistic, {"around", PlayerField(player), std::to_string(max)});
}

std::optional<std::int64_t> RedisLeaderboards::PositionOf(std::size_t statistic, std::int64_t player) {
  const RedisReply reply = Query(statistic, kPositionScript, {PlayerField(player)});
  // An empty array means the board is loaded but the player is not on it. Positions count from 0,
  // so the best player gets 0, which is not the same as no value.
  if (reply->elements == 0) return std::nullopt;
  return Integer(Element(*reply, 0));
}

std::size_t RedisLeaderboards::PlayersOn(std::size_t statistic) {
  const RedisReply reply = Query(statistic, kCountScript, {});
  return static_cast<std::size_t>(Integer(Element(*reply, 0)));
}

}  // namespace critter_server
