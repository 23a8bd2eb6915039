/*
 * Checks the ordering and paging of LeaderboardBoard. The first test drives it with random offers
 * and removals, mirrors the expected rows in a plain map, and compares positions and pages with a
 * full sort of that map. The second pins down which rows a window around a player holds, including
 * at both ends of the board and for a player who is not on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "server/players/LeaderboardBoard.h"

using critter_server::BoardRow;
using critter_server::LeaderboardBoard;

namespace {

struct Held {
  int value;
  std::int64_t seq;
};

// The board as a plain sort of everything, to hold the tree against.
std::vector<std::int64_t> BruteOrder(const std::map<std::int64_t, Held>& held) {
  std::vector<std::int64_t> players;
  for (const auto& [player, h] : held) players.push_back(player);
  std::sort(players.begin(), players.end(), [&](std::int64_t a, std::int64_t b) {
    const Held& x = held.at(a);
    const Held& y = held.at(b);
    // Higher value first, then lower seq, then lower player: value 5 at seq 3 comes before value 5
    // at seq 8, which comes before value 4 at seq 1. The value is widened before it is negated
    // because -INT_MIN does not fit in an int.
    return std::make_tuple(-static_cast<std::int64_t>(x.value), x.seq, a) <
           std::make_tuple(-static_cast<std::int64_t>(y.value), y.seq, b);
  });
  return players;
}

}  // namespace

TEST(LeaderboardBoardTest, PositionsAndRowsAgreeWithABruteForceSort) {
  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> player(0, 4000);  // enough rows for many blocks
  std::uniform_int_distribution<int> value(-3, 25);  // few values: many ties
  LeaderboardBoard board;
  std::map<std::int64_t, Held> held;
  for (std::int64_t seq = 1; seq <= 40000; ++seq) {
    const int who = player(random);
    const int v = value(random);
    if (seq % 7 == 0) {
      // The player drawn may not be on the board, so Remove must accept an absent one.
      board.Remove(who);
      held.erase(who);
      continue;
    }
    // What the store would hold after this post: the highest value, reached first at its seq.
    auto it = held.find(who);
    // Only a higher value replaces the row: 10 at seq 3 followed by 10 at seq 9 stays at seq 3,
    // and 12 at seq 10 then becomes {12, 10}.
    if (it == held.end() || v > it->second.value) held[who] = Held{v, seq};
    board.Offer(who, held[who].value, held[who].seq);
    // The held value is at least v here, so v - 1 is lower even though its seq is newer.
    if (seq % 5 == 0) board.Offer(who, v - 1, seq);  // a stale offer changes nothing
  }

  const std::vector<std::int64_t> order = BruteOrder(held);
  ASSERT_EQ(board.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_EQ(board.PositionOf(order[i]), static_cast<std::int64_t>(i)) << "player " << order[i];
  }
  EXPECT_FALSE(board.PositionOf(100000).has_value());

  const std::vector<BoardRow> all = board.Rows(0, order.size() + 10);
  ASSERT_EQ(all.size(), order.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].position, static_cast<std::int64_t>(i));
    EXPECT_EQ(all[i].player, order[i]);
    EXPECT_EQ(all[i].value, held[order[i]].value);
  }
  for (const std::size_t start : {std::size_t{1}, std::size_t{255}, std::size_t{256}, std::size_t{513},
                                  order.size() / 2, order.size() - 1}) {
    SCOPED_TRACE("start " + std::to_string(start));
    const std::vector<BoardRow> page = board.Rows(static_cast<std::int64_t>(start), 100);
    ASSERT_EQ(page.size(), std::min<std::size_t>(100, order.size() - start));
    for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].player, order[start + i]);
  }
  EXPECT_TRUE(board.Rows(static_cast<std::int64_t>(order.size()), 100).empty());

  // Emptied and filled again, the board is as new.
  for (const auto& [who, h] : held) board.Remove(who);
  EXPECT_EQ(board.size(), 0u);
  EXPECT_TRUE(board.Rows(0, 10).empty());
  board.Offer(5, 1, 1);
  EXPECT_EQ(board.PositionOf(5), 0);
}

TEST(LeaderboardBoardTest, AroundKeepsThePlayerCentralWithinTheBoard) {
  LeaderboardBoard board;
  for (int p = 0; p < 30; ++p) board.Offer(p, 1000 - p, p);  // player p at position p
  struct Case {
    std::int64_t player;
    std::size_t max;
    std::int64_t first;
    std::size_t rows;
  };
  // The window starts at position - (max - 1) / 2, moved to stay within 0 and 30 - max. Player 15
  // with max 13 starts at 15 - 6 = 9; with max 12 it starts at 15 - 5 = 10, so an even window has
  // its extra row below the player. Player 29 would start at 23 and is moved back to 17.
  const Case cases[] = {
      {15, 13, 9, 13}, {15, 12, 10, 12}, {15, 1, 15, 1}, {0, 13, 0, 13}, {3, 13, 0, 13},
      {29, 13, 17, 13}, {25, 13, 17, 13}, {99, 13, 17, 13},  // not on the board: the last rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("player " + std::to_string(c.player) + " max " + std::to_string(c.max));
    const auto rows = board.RowsAround(c.player, c.max);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front().position, c.first);
  }
  LeaderboardBoard small;
  small.Offer(7, 5, 1);
  small.Offer(8, 5, 2);
  ASSERT_EQ(small.RowsAround(8, 13).size(), 2u);
  EXPECT_EQ(small.RowsAround(8, 13)[1].player, 8);
  EXPECT_TRUE(LeaderboardBoard().RowsAround(1, 13).empty());
}
