/*
 * Drives the title scene's leaderboard panel by taps and checks which board it asks for and how it
 * shows the answer. A fake player service records each call and answers only when the test says
 * so, which makes late, failed and overtaken answers repeatable. The usual path is boot, login
 * answer, tap on the leaderboard button, listing call, then rows built from the answer. Statistic
 * names and row limits come from the panel's own selections, so the tests read them back from the
 * recorded call.
 */
#include "title/TitleSceneHarness.h"

#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "ranking/PlayfabLeaderboardManager.h"
#include "ranking/PlayfabManager.h"
#include "support/FakePlayerService.h"

namespace {

using View = PlayfabLeaderboardManager;
using engine::BoardEntry;

class LeaderboardViewTest : public TitleSceneTest {
 protected:
  // Boots the title; its start logs in, which the fake answers unless told not to.
  void Open(bool login = true, const Options& options = {}) {
    BootTitle(options);
    if (login) service_.AnswerLogin("ME");
    else service_.FailLogin("no server");
    // Drops what the title's start has called, so the listing counts begin with the opening of the
    // panel.
    service_.calls.clear();
    Tap("LeaderboardButton");
    RunFor(0.3);
  }
  View& view() { return *Get<View>("LeaderboardView"); }
  std::vector<engine::GameObject*> Cells() { return engine::GameObject::FindGameObjectsWithTag(View::kCellTag); }
  static std::string ChildText(engine::GameObject* cell, const char* child) {
    return cell->FindChild(child)->GetComponent<engine::Text>()->text;
  }
  static engine::Color ColourOf(const std::string& name) { return Get<engine::Image>(name)->color; }
  FakePlayerService::Call LastListing() {
    // Walks backwards, since the record also holds other operations such as "displayName" that may
    // come after the newest listing.
    for (auto it = service_.calls.rbegin(); it != service_.calls.rend(); ++it) {
      if (it->operation == "top" || it->operation == "around") return *it;
    }
    // ASSERT and FAIL cannot be used in a function that returns a value. The empty call returned
    // next makes the caller's own checks fail too.
    ADD_FAILURE() << "no listing asked for";
    return {};
  }
  size_t Listings() { return service_.CallsOf("top").size() + service_.CallsOf("around").size(); }

  FakePlayerService service_;
};

TEST_F(LeaderboardViewTest, OpeningAsksForThisMonthAroundThePlayerOnTheCurrentGround) {
  // 2 selects the small ground, which shows up in the statistic name as "GroundSmall".
  settings().SetInt("GroundModeSelect", 2);
  Open();
  FakePlayerService::Call asked = LastListing();
  EXPECT_EQ(asked.operation, "around");
  EXPECT_EQ(asked.text, "TowerHeightGroundSmall_Month");
  EXPECT_EQ(asked.maxRows, View::kAroundRows);
  EXPECT_EQ(ColourOf("GroundSmallButton"), view().mainActiveButtonColor);
  EXPECT_EQ(ColourOf("GroundNormalButton"), view().mainInactiveButtonColor);
  EXPECT_EQ(ColourOf("ThisMonthButton"), view().subActiveButtonColor);
  EXPECT_EQ(ColourOf("TopRankButton"), view().subInactiveButtonColor);

  // Each selector asks for its board; the top listing starts at the first row.
  struct Step {
    const char* button;
    const char* operation;
    const char* statistic;
  };
  // The steps build on each other: each tap changes one choice and the others stay. The name is
  // made of kind, ground and term, so count, small and month give "TowerCountGroundSmall_Month";
  // the normal ground adds nothing.
  const Step steps[] = {
      {"TowerCountButton", "around", "TowerCountGroundSmall_Month"},
      {"AllTermButton", "around", "TowerCountGroundSmall_All"},
      {"TopRankButton", "top", "TowerCountGroundSmall_All"},
      {"GroundNormalButton", "top", "TowerCount_All"},
      {"TowerHeightButton", "top", "TowerHeight_All"},
      {"ThisMonthButton", "top", "TowerHeight_Month"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    Tap(s.button);
    asked = LastListing();
    EXPECT_EQ(asked.operation, s.operation);
    EXPECT_EQ(asked.text, s.statistic);
    if (asked.operation == std::string("top")) {
      EXPECT_EQ(asked.start, 0);
      EXPECT_EQ(asked.maxRows, View::kTopRows);
    }
  }
}

TEST_F(LeaderboardViewTest, SelectedButtonRecoloursButAsksNothingAndGivesNoHaptic) {
  Open();
  const size_t before = Listings();
  const int haptics = engine::Haptics::TotalPlayed();
  // The button already has its active colour after opening. Painting it black first makes the
  // check at the end show that the tap really coloured it again.
  view().towerHeightButton->GetComponent<engine::Image>()->color = engine::Color::Black();
  Tap("TowerHeightButton");
  Tap("AroundMeButton");
  EXPECT_EQ(Listings(), before);
  EXPECT_EQ(engine::Haptics::TotalPlayed(), haptics);
  EXPECT_EQ(ColourOf("TowerHeightButton"), view().mainActiveButtonColor);
}

// Leaves the panel on count, top and all time, then opens it again. Only the count choice may
// survive; the listing is back to this month around the player.
TEST_F(LeaderboardViewTest, ReopeningResetsTermAndPositionButKeepsTheScoreKind) {
  Open();
  Tap("TowerCountButton");
  Tap("TopRankButton");
  Tap("AllTermButton");
  view().CloseButtonPressed();
  RunFor(0.3);
  Tap("LeaderboardButton");
  EXPECT_EQ(LastListing().operation, "around");
  EXPECT_EQ(LastListing().text, "TowerCount_Month");
}

TEST_F(LeaderboardViewTest, RowsShowRankValueAndNameAndMarkThePlayersOwnRow) {
  Open();
  // Positions count from 0, so 4 is shown as rank 5. The missing name in the second entry becomes
  // "No name", and its id "ME" is the one given at login, which marks the row as the player's own.
  service_.AnswerBoard({{4, std::string("Alice"), 1234, "OTHER"}, {5, std::nullopt, 1200, "ME"}});
  auto cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_EQ(view().leaderboardinfos.size(), 2u);
  EXPECT_EQ(ChildText(cells[0], "CellRankText"), "5");
  EXPECT_EQ(ChildText(cells[0], "CellRateText"), "12.34 m");
  EXPECT_EQ(ChildText(cells[0], "CellUserNameText"), "Alice");
  EXPECT_EQ(ChildText(cells[1], "CellRankText"), "6");
  EXPECT_EQ(ChildText(cells[1], "CellRateText"), "12 m");
  EXPECT_EQ(ChildText(cells[1], "CellUserNameText"), "No name");
  EXPECT_EQ(cells[1]->GetComponent<engine::Image>()->color, View::kOwnRowColor);
  EXPECT_NE(cells[0]->GetComponent<engine::Image>()->color, View::kOwnRowColor);
  for (auto* cell : cells) EXPECT_EQ(&cell->transform().parent()->gameObject(), view().scrollviewContent.get());

  // A new listing replaces the rows; a failed one leaves the list empty.
  Tap("TopRankButton");
  // The old rows go with the tap itself, before any answer, so they never stand under the newly
  // chosen board.
  EXPECT_TRUE(Cells().empty());
  service_.FailBoard("status 500");
  Step();
  EXPECT_TRUE(Cells().empty());
  EXPECT_TRUE(view().leaderboardinfos.empty());
}

TEST_F(LeaderboardViewTest, AnAroundMeListingScrollsToThePlayersRow) {
  Open();
  engine::PlayerService::Board board;
  // The player is put far down at index 12, so the list has to scroll to bring that row into view.
  for (int i = 0; i < View::kAroundRows; ++i) board.push_back({i, std::string("P"), 100, i == 12 ? "ME" : "X"});
  service_.AnswerBoard(board);
  Step();
  auto* list = Get<engine::ScrollView>("RankingList");
  EXPECT_GT(list->scrollOffset(), 0.0f);
  EXPECT_FLOAT_EQ(list->scrollOffset(), list->maxScrollOffset());  // the last row, as far as it goes
  Tap("TopRankButton");
  service_.AnswerBoard(board);
  Step();
  // The same entries in a top listing must start at the first row, although the player's own row
  // is among them.
  EXPECT_EQ(list->scrollOffset(), 0.0f);
}

// Heights are whole hundredths: 1234 gives "12.34 m", 1200 drops its decimals and 5 keeps the
// leading zero as "0.05 m". The language changes only the count, which gets a counter word in
// Japanese.
TEST_F(LeaderboardViewTest, ValueTexts) {
  struct Case {
    int32_t value;
    View::LeaderboardPlayfabMode mode;
    bool japanese;
    const char* text;
  };
  const Case cases[] = {
      {1200, View::LeaderboardPlayfabMode::TowerHeght, false, "12 m"},
      {1234, View::LeaderboardPlayfabMode::TowerHeght, true, "12.34 m"},
      {5, View::LeaderboardPlayfabMode::TowerHeght, false, "0.05 m"},
      {25, View::LeaderboardPlayfabMode::TowerCount, true, "25 匹"},
      {25, View::LeaderboardPlayfabMode::TowerCount, false, "25"},
  };
  for (const Case& c : cases) EXPECT_EQ(View::RateText(c.value, c.mode, c.japanese), c.text) << c.value;
}

TEST_F(LeaderboardViewTest, WithoutALoginThePanelOpensEmptyAndSaysTheBoardsAreOffline) {
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    Options options;
    options.language = language;
    Open(false, options);
    // The failed login means that the panel must not ask for a listing at all, not merely show an
    // empty one.
    EXPECT_EQ(Listings(), 0u);
    EXPECT_TRUE(Cells().empty());
    engine::GameObject* offline = Object("OfflineText");
    EXPECT_TRUE(offline->activeInHierarchy());
    EXPECT_EQ(LabelText("OfflineText"),
              std::string(language) == "ja" ? View::kOfflineTextJp : View::kOfflineTextEn);
  }
}

TEST_F(LeaderboardViewTest, APanelOpenedBeforeTheLoginAnswerFillsOnceItArrives) {
  // Boots directly instead of through Open(), which would settle the login before the tap.
  BootTitle();
  Tap("LeaderboardButton");
  EXPECT_EQ(Listings(), 0u);
  EXPECT_TRUE(Object("OfflineText")->activeInHierarchy());
  service_.AnswerLogin("ME");
  Step();
  EXPECT_EQ(Listings(), 1u);
  EXPECT_FALSE(Object("OfflineText")->activeInHierarchy());
  // Further steps must not ask again: the login triggers one listing, not one for each frame.
  Step(5);
  EXPECT_EQ(Listings(), 1u);
}

TEST_F(LeaderboardViewTest, OnlyTheNewestListingIsShownAndLateAnswersFindNoScene) {
  Open();
  Tap("TowerCountButton");  // overtakes the opening's listing
  // Two listings are open now. The newer is answered first, so the older answer arrives last and
  // would replace the rows if the panel simply showed whatever came in.
  service_.AnswerNewestBoard({{0, std::string("Count"), 25, "A"}});
  service_.AnswerBoard({{0, std::string("Height"), 999, "B"}});  // the older one, late
  Step();
  ASSERT_EQ(Cells().size(), 1u);
  EXPECT_EQ(ChildText(Cells()[0], "CellUserNameText"), "Count");

  Tap("TopRankButton");
  engine::SceneManager::LoadScene("GameScene");  // the title is left before the answer comes
  // Lets the scene change take effect, so the answer below finds the panel's scene gone. It must
  // add no rows and must not touch the old objects.
  Step(2);
  service_.AnswerBoard({{0, std::string("Late"), 1, "C"}});
  Step();
  EXPECT_TRUE(Cells().empty());
}

TEST_F(LeaderboardViewTest, TheNameFieldTakesTypedJapaneseAndSendsTheCleanedName) {
  settings().SetString("userdisplayname", "Stored");
  Open();
  auto* field = Get<engine::InputField>("NameInputField");
  EXPECT_EQ(field->text(), "Stored");
  // Emptied so that the typed text stands alone and is not added to "Stored".
  field->SetText("");
  Tap("NameInputField");
  ASSERT_TRUE(field->isFocused());
  engine::Input::TextInput("すたっく");  // an IME commit arrives as one piece of text
  Step();
  // Return ends the editing, and that sends the name, stores it and shows it in the field. Four
  // characters are long enough to need no padding.
  Key(engine::Key::Return);
  ASSERT_EQ(service_.CallsOf("displayName").size(), 1u);
  EXPECT_EQ(service_.CallsOf("displayName")[0].text, "すたっく");
  EXPECT_EQ(settings().GetString("userdisplayname"), "すたっく");
  EXPECT_EQ(field->text(), "すたっく");
}

// A name shorter than three UTF-16 units gets three blanks added, so "ab" becomes five units long.
// A name that is empty or only blanks becomes "No name", whereas one with a tab among the blanks
// is kept. A name ban overrides everything, even an empty name, and gives "No name." with a full
// stop.
TEST(LeaderboardNameRule, CleanedDisplayNames) {
  struct Case {
    const char* typed;
    bool nameBan;
    const char* sent;
  };
  const Case cases[] = {
      {"ab", false, "ab   "},
      {"abc", false, "abc"},
      {"ねこ", false, "ねこ   "},
      {"😀", false, "😀   "},  // two UTF-16 units, so padded
      {"😀a", false, "😀a"},
      {"   ", false, "No name"},
      {"", false, "No name"},
      {"\tab", false, "\tab"},
      {"a\t", false, "a\t   "},
      {" \t ", false, " \t "},
      {"Taro", true, "No name."},
      {"", true, "No name."},
  };
  for (const Case& c : cases) {
    // The quotes around the name make blanks and tabs visible in a failure message.
    EXPECT_EQ(View::CleanedDisplayName(c.typed, c.nameBan), c.sent) << '"' << c.typed << '"';
  }
}

TEST_F(LeaderboardViewTest, CloseKeepsTheRowsAndClosePlayfabRemovesThem) {
  Open();
  service_.AnswerBoard({{0, std::string("Alice"), 100, "A"}});
  view().CloseButtonPressed();
  RunFor(0.3);
  EXPECT_EQ(Cells().size(), 1u);
  // Two closed states are accepted: the contents are inactive, or they are still active but shrunk
  // to a scale of at most 0.01.
  EXPECT_FALSE(Object("LeaderboardView")->FindChild("Contents")->activeInHierarchy() &&
               Object("LeaderboardView")->FindChild("Contents")->transform().localScale.x > 0.01f);
  // Closing only hides the panel and keeps its rows; this call clears them, and the removal is
  // checked after one step.
  view().ClosePlayfab();
  Step();
  EXPECT_TRUE(Cells().empty());
}

}  // namespace
