/*
 * Ends games against a fake player service and checks what reaches the leaderboard. A login, when
 * there is one, is answered before the scene loads; the game is then ended through the director,
 * and the calls the fake collected are read back by kind.
 */
#include "GameSceneHarness.h"

#include "ranking/PlayfabManager.h"
#include "support/FakePlayerService.h"

namespace {

class LeaderboardPostTest : public GameSceneTest {
 protected:
  FakePlayerService service_;
};

TEST_F(LeaderboardPostTest, GameOverPostsOnlyWithALoginAndWithoutABan) {
  struct Case {
    const char* name;
    bool loggedIn;
    bool banned;
    bool posts;
  };
  const Case cases[] = {
      {"logged in", true, false, true},
      {"no login this run", false, false, false},
      {"banned", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts on a new store, so the ban and whatever the previous game saved do not
    // carry over. The ban has to be written before Boot.
    engine::SettingsStore::SetInstance(nullptr);
    settings().SetBool("leaderboard_ban", c.banned);
    service_.calls.clear();
    service_.loggedIn = false;
    Boot({.ground = GroundMode::Small, .beforeLoad = [&] {
            if (!c.loggedIn) return;
            PlayfabManager::Instance()->LoginPlayfab();
            service_.AnswerLogin("ME");
          }});
    Step();
    generator().score = 9;
    generator().scoreHeight = 0.53f;
    director().RunGameOverAction();
    director().RunGameOverAction();  // a second fall in the same game posts nothing more
    const auto posts = service_.CallsOf("statistics");
    ASSERT_EQ(posts.size(), c.posts ? 1u : 0u);
    // With no post there is no posts[0] to look into.
    if (!c.posts) continue;
    ASSERT_EQ(posts[0].statistics.size(), 4u);
    EXPECT_EQ(posts[0].statistics[0].name, "TowerHeightGroundSmall_All");
    // 0.53f lies just below 0.53, so a hundred times it is about 52.999997; cutting off the
    // fraction gives 52, not 53.
    EXPECT_EQ(posts[0].statistics[0].value, 52);
    EXPECT_EQ(posts[0].statistics[3].name, "TowerCountGroundSmall_Month");
    EXPECT_EQ(posts[0].statistics[3].value, 9);
  }
}

TEST_F(LeaderboardPostTest, EndMenuButtonOpensTheGameScenesPanel) {
  Boot({.beforeLoad = [&] {
    PlayfabManager::Instance()->LoginPlayfab();
    service_.AnswerLogin("ME");
  }});
  Step();
  director().RunGameOverAction();
  RunFor(1.0);  // the result card with the button has slid in
  Tap(CentreOf("ShowLeaderboardButton"));
  const auto asked = service_.CallsOf("around");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "TowerHeight_Month");
}

}  // namespace
