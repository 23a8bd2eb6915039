/*
 * Checks how the build settings are put together from files and environment variables. The fixture
 * writes small JSON files into a temporary folder and names them as layers, where a later layer
 * wins over an earlier one for the same key. The tests then follow a setting through loading,
 * failures with their messages, typed reads and the search for the user's file. The last test
 * leaves the temporary files aside and loads the defaults shipped with the game.
 */
#include "engine/services/BuildConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ServicesTestSupport.h"

using engine::BuildConfig;
namespace fs = std::filesystem;

namespace {

class BuildConfigTest : public ::testing::Test {
 protected:
  // Creates the parent folders, so a name like "user/config.json" works. The stream is a temporary
  // and closes with its statement, so the file is complete when the path is returned.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path file = folder.path() / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // An empty path leaves that layer out. The environment is switched off so that variables set on
  // the machine running the tests cannot change a result.
  BuildConfig::Layers Layers(fs::path defaults, fs::path user = {}, fs::path given = {}) {
    BuildConfig::Layers layers;
    layers.defaultFile = std::move(defaults);
    layers.userFile = std::move(user);
    layers.explicitFile = std::move(given);
    layers.environment = false;
    return layers;
  }

  services_test::TempFolder folder;
};

// Keys are merged one at a time: the user file replaces b and c but leaves a and n, and the given
// file then replaces c and adds a key the defaults do not have.
TEST_F(BuildConfigTest, LaterLayersOverrideKeyByKey) {
  auto defaults = Write("default.json", R"({"a":"default","b":"default","c":"default","n":1})");
  auto user = Write("user/config.json", R"({"b":"user","c":"user"})");
  auto given = Write("given.json", R"({"c":"given","extra":true})");
  BuildConfig config;
  ASSERT_TRUE(config.Load(Layers(defaults, user, given))) << config.error();
  EXPECT_EQ(config.GetString("a"), "default");
  EXPECT_EQ(config.GetString("b"), "user");
  EXPECT_EQ(config.GetString("c"), "given");
  EXPECT_EQ(config.GetInt("n"), 1);
  EXPECT_TRUE(config.GetBool("extra"));
  // The sources are listed in the order they were applied.
  EXPECT_EQ(config.sources(), (std::vector<fs::path>{defaults, user, given}));
}

// A missing user file is normal and is skipped. Missing defaults, or a missing file that was asked
// for explicitly, make the load fail with the file's name in the error.
TEST_F(BuildConfigTest, MissingFiles) {
  auto defaults = Write("default.json", R"({"a":"x"})");
  BuildConfig withoutUserFile;
  EXPECT_TRUE(withoutUserFile.Load(Layers(defaults, folder.path() / "no-user.json")));
  EXPECT_EQ(withoutUserFile.GetString("a"), "x");

  BuildConfig withoutDefaults;
  EXPECT_FALSE(withoutDefaults.Load(Layers(folder.path() / "nothing.json")));
  EXPECT_NE(withoutDefaults.error().find("nothing.json"), std::string::npos);

  BuildConfig withoutExplicit;
  EXPECT_FALSE(withoutExplicit.Load(Layers(defaults, {}, folder.path() / "typo.json")));
  EXPECT_NE(withoutExplicit.error().find("typo.json"), std::string::npos);
}

// The error must say which file is broken and where, but the file may hold keys, so no part of its
// text may be repeated.
TEST_F(BuildConfigTest, AMalformedFileIsNamedWithoutQuotingItsContents) {
  auto defaults = Write("default.json", R"({"a":"x"})");
  const std::pair<const char*, const char*> cases[] = {
      {"{\n  \"scorePayloadKeyText\": \"s3cr3tvalue\",\n  oops\n}", "line 3"},
      {"{\"scorePayloadKeyText\": \"s3cr3tvalue\"", "line 1"},
      {"", "line 1"},
      {"[\"s3cr3tvalue\"]", "object"},
  };
  for (const auto& [text, hint] : cases) {
    SCOPED_TRACE(text);
    auto user = Write("user.json", text);
    BuildConfig config;
    EXPECT_FALSE(config.Load(Layers(defaults, user)));
    EXPECT_NE(config.error().find(user.string()), std::string::npos) << config.error();
    EXPECT_NE(config.error().find(hint), std::string::npos) << config.error();
    EXPECT_EQ(config.error().find("s3cr3t"), std::string::npos) << config.error();
  }
}

// The type of the value in the file decides how the variable's text is read: "12" becomes a number
// because count is 3 there. A variable whose key is in no file is ignored.
TEST_F(BuildConfigTest, EnvironmentOverridesKnownKeysWithTheirType) {
  auto defaults = Write("default.json", R"({"url":"http://a","count":3,"flag":false})");
  services_test::EnvGuard env;
  env.Set("CRITTER_url", "http://b");
  env.Set("CRITTER_count", "12");
  env.Set("CRITTER_flag", "true");
  env.Set("CRITTER_unknownKey", "ignored");
  BuildConfig config;
  auto layers = Layers(defaults);
  layers.environment = true;
  ASSERT_TRUE(config.Load(layers)) << config.error();
  EXPECT_EQ(config.GetString("url"), "http://b");
  EXPECT_EQ(config.GetInt("count"), 12);
  EXPECT_TRUE(config.GetBool("flag"));
  EXPECT_FALSE(config.Has("unknownKey"));

  // Text that does not convert fails the load and names the variable. "12x" must not be read as
  // 12, nor "yes" as true.
  for (auto [name, value] : {std::pair{"CRITTER_count", "12x"}, std::pair{"CRITTER_flag", "yes"}}) {
    services_test::EnvGuard bad;
    bad.Set(name, std::string(value));
    BuildConfig broken;
    EXPECT_FALSE(broken.Load(layers));
    EXPECT_NE(broken.error().find(name), std::string::npos) << broken.error();
  }
}

// Reads do not convert: the number 7 is neither the text "7" nor true. 99999999999 does not fit in
// 32 bits and gives the default instead of a cut-off number.
TEST_F(BuildConfigTest, ReadsOfAnotherTypeGiveTheDefault) {
  BuildConfig config;
  ASSERT_TRUE(config.MergeText(R"({"s":"text","i":7,"b":true,"big":99999999999})", "test"));
  EXPECT_EQ(config.GetInt("s", -1), -1);
  EXPECT_EQ(config.GetString("i", "d"), "d");
  EXPECT_EQ(config.GetBool("i", false), false);
  EXPECT_EQ(config.GetInt("big", -1), -1);
  EXPECT_EQ(config.GetString("missing", "d"), "d");
}

// XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise the file is looked for under
// .config in HOME, and without HOME the path is empty.
TEST_F(BuildConfigTest, UserFileFollowsTheXdgRules) {
  services_test::EnvGuard env;
  env.Set("HOME", "/home/player");
  env.Set("XDG_CONFIG_HOME", "/xdg");
  EXPECT_EQ(BuildConfig::UserFile(), fs::path("/xdg/critterstack/config.json"));
  env.Set("XDG_CONFIG_HOME", "relative/dir");
  EXPECT_EQ(BuildConfig::UserFile(), fs::path("/home/player/.config/critterstack/config.json"));
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(BuildConfig::UserFile(), fs::path("/home/player/.config/critterstack/config.json"));
  env.Set("HOME", std::nullopt);
  EXPECT_TRUE(BuildConfig::UserFile().empty());
}

// The file shipped with the game must parse and name every build setting the game reads.
TEST_F(BuildConfigTest, TheShippedDefaultsHoldEverySetting) {
  BuildConfig config;
  ASSERT_TRUE(config.MergeFile(BuildConfig::DefaultFile(), true)) << config.error();
  const char* keys[] = {
      "storePageUrlIos", "storePageUrlAndroid", "privacyPolicyUrl", "socialPageUrl", "reviewPageUrlIos",
      "scoreServerBaseUrl", "scorePayloadKeyText", "versionConfigUrl", "feedbackFormUrl", "shareLinkIos",
      "shareLinkAndroid", "leaderboardTitleId", "rewardedAdUnitId", "bannerAdUnitIdIos",
      "bannerAdUnitIdAndroid", "interstitialAdUnitIdIos", "interstitialAdUnitIdAndroid",
      "rectangleBannerAdUnitId", "appOpenAdUnitId", "firstNetworkAppIdIos", "firstNetworkAppIdAndroid",
      "secondNetworkAppIdIos", "secondNetworkAppIdAndroid", "caFile",
  };
  for (const char* key : keys) {
    // Has is asked first so that a missing key is reported by name and never looked up in
    // values(). An empty string would pass; presence and type are what count.
    EXPECT_TRUE(config.Has(key) && config.values()[key].is_string()) << key;
  }
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this prefix.
  EXPECT_EQ(config.GetString("storePageUrlAndroid").rfind("market://details?id=", 0), 0u);
  EXPECT_EQ(config.GetString("scoreServerBaseUrl").rfind("http://127.0.0.1:", 0), 0u);
}

}  // namespace
