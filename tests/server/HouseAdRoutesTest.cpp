/*
 * Tests the house ads at three levels: over HTTP through a local server, directly on a
 * HouseAdService built from hand-made settings, and on the settings parser. The configuration test
 * joins the last two, because the settings that the parser returns go straight into a service that
 * is then asked for ads. Tests that need picture files write them into a temporary folder and pass
 * that folder to the parser.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <set>

#include "server/ServerConfig.h"
#include "server/ads/HouseAdService.h"
#include "server/ads/HouseAdSettingsParser.h"
#include "server/ServerTestKit.h"

using critter_server::ConfigError;
using critter_server::HouseAdService;
using critter_server::HouseAdSettings;
using critter_server::HouseAdSettingsParser;

namespace {

TEST(HouseAdRoutes, EveryFormatIsFilledFromTheDefaultInventoryWithItsPicture) {
  server_test::TempDir dir;
  server_test::LocalServer server(dir.path() / "scores.db");
  server_test::GameClient client(server.port());
  std::set<std::string> ids;
  for (const std::string& format : HouseAdSettings::Formats()) {
    const server_test::Reply reply = client.Get("/ads/" + format);
    ASSERT_EQ(reply.status, 200) << format;
    const auto ad = nlohmann::json::parse(reply.body);
    EXPECT_EQ(ad.at("format"), format);
    EXPECT_FALSE(ad.at("title").get<std::string>().empty());
    EXPECT_EQ(ad.at("seconds"), 15);
    // The path is taken from the answer itself, so this also proves that the link an ad hands out
    // can be fetched from the same server.
    const server_test::Reply picture = client.Get(ad.at("picture").get<std::string>());
    ASSERT_EQ(picture.status, 200);
    EXPECT_NE(picture.body.find("<svg"), std::string::npos);
    ids.insert(ad.at("id").get<std::string>());
  }
  EXPECT_EQ(client.Get("/ads/popup").status, 404);
  EXPECT_EQ(client.Get("/ads/picture/no-such-ad").status, 404);
  // %2F is an encoded slash, so the id decodes to ../scores.db, which ends in the name of this
  // server's database file. It has to get the same 404 as an unknown id.
  EXPECT_EQ(client.Get("/ads/picture/..%2Fscores.db").status, 404);
}

TEST(HouseAdRoutes, FillRateZeroAnswersNoFillAndTheDelayHoldsTheAnswer) {
  HouseAdSettings empty;
  // At a rate of 0 no request may be filled, so one call is enough. 204 means "no ad this time",
  // unlike the 404 for an unknown format.
  empty.fillRate = 0;
  HouseAdService never(empty, 1);
  EXPECT_EQ(never.Creative("interstitial").status, 204);

  HouseAdSettings slow;
  slow.delayMs = 1500;
  std::chrono::milliseconds waited{0};
  // The callback takes the place of a real sleep: it adds up the delays it is given, so 1500 ms
  // are checked without waiting for them.
  HouseAdService held(slow, 1, [&](std::chrono::milliseconds d) { waited += d; });
  EXPECT_EQ(held.Creative("banner").status, 200);
  EXPECT_EQ(waited.count(), 1500);

  HouseAdSettings half;
  half.fillRate = 0.5;
  HouseAdService sometimes(half, 42);
  int filled = 0;
  for (int i = 0; i < 400; ++i) filled += sometimes.Creative("rewarded").status == 200;
  // Half of 400 requests is 200, with a standard deviation of 10. The limits lie 60 away on either
  // side, so chance hardly ever breaks them, while a rate that is ignored gives 0 or 400 and
  // fails.
  EXPECT_GT(filled, 140);
  EXPECT_LT(filled, 260);
}

TEST(HouseAdRoutes, InventoryFromTheConfigurationWithPicturesBesideIt) {
  server_test::TempDir dir;
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the parser looks for it.
  std::ofstream(dir.path() / "promo.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)";
  const auto section = nlohmann::json::parse(R"({"fillRate": 1, "delayMs": 0, "inventory": [
      {"id": "spring", "title": "Spring towers", "text": "New animals", "picture": "promo.svg",
       "target": "https://example.org/spring", "formats": ["rewarded"], "seconds": 5}]})");
  const HouseAdSettings settings = HouseAdSettingsParser::Parse(section, "server.json", dir.path().string());
  ASSERT_EQ(settings.inventory.size(), 1u);
  HouseAdService service(settings, 1);
  // The single entry lists only "rewarded", so a banner stays unfilled even at a fill rate of 1.
  EXPECT_EQ(service.Creative("banner").status, 204) << "nothing fits a banner";
  const auto ad = nlohmann::json::parse(service.Creative("rewarded").body);
  EXPECT_EQ(ad.at("seconds"), 5);
  EXPECT_EQ(service.Picture("spring").contentType, "image/svg+xml");
}

TEST(HouseAdRoutes, BadInventoryEntriesAreRefusedWithTheirPlace) {
  server_test::TempDir dir;
  std::ofstream(dir.path() / "a.svg") << "<svg/>";
  // a.svg exists in the folder, so entries naming it are not refused for want of a picture. The
  // last text holds the same entry twice, to have the repeated id refused.
  const char* bad[] = {
      R"({"fillRate": 2})",
      R"({"delayMs": -1})",
      R"({"inventory": {}})",
      R"({"inventory": [{"id": "Bad Id", "title": "t", "picture": "a.svg", "target": "x", "formats": ["banner"]}]})",
      R"({"inventory": [{"id": "a", "title": "t", "picture": "missing.svg", "target": "x", "formats": ["banner"]}]})",
      R"({"inventory": [{"id": "a", "title": "t", "picture": "a.gif", "target": "x", "formats": ["banner"]}]})",
      R"({"inventory": [{"id": "a", "title": "t", "picture": "a.svg", "target": "x", "formats": ["popup"]}]})",
      R"({"inventory": [{"id": "a", "title": "t", "picture": "a.svg", "target": "x", "formats": ["banner"], "seconds": 0}]})",
      R"({"inventory": [{"id": "a", "title": "t", "picture": "a.svg", "target": "x", "formats": ["banner"]},
                        {"id": "a", "title": "t", "picture": "a.svg", "target": "x", "formats": ["banner"]}]})",
  };
  for (const char* text : bad) {
    EXPECT_THROW(HouseAdSettingsParser::Parse(nlohmann::json::parse(text), "server.json", dir.path().string()),
                 ConfigError)
        << text;
  }
}

}  // namespace
