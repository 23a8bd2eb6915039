/*
 * Checks how the game picks its display language and how localized pictures, labels and buttons
 * follow it. The device language feeds LocalizeManager, whose language field then decides what a
 * LocalizeUI component writes into the Image or text component beside it; buttons read the device
 * language instead. The component tests share one order: build the object, fill its variants, set
 * the language, then run one engine frame, in which the swap happens. The manager tests cover how
 * long its single instance lives across scene loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocalizeManager.h"
#include "core/LocalizeUI.h"
#include "engine/device/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

using namespace engine;

namespace {

class LocalizeTest : public ::testing::Test {
 protected:
  // The tests change this setting as they go, so each one starts from a known language.
  void SetUp() override { Device::SetSystemLanguage("en"); }
  Scene& scene() { return engine.scenes().active(); }
  // Members are built in this order and destroyed in reverse, so the runtime exists before the
  // engine and outlives it.
  Runtime runtime;
  Engine engine;
};

}  // namespace

TEST_F(LocalizeTest, OnlyAJapaneseDeviceGivesJapanese) {
  struct Case {
    std::string deviceLanguage;
    AppLanguage expected;
  };
  const std::vector<Case> cases = {
      {"ja", AppLanguage::Japanese}, {"en", AppLanguage::English}, {"de", AppLanguage::English},
      {"ko", AppLanguage::English},  {"es", AppLanguage::English}, {"fr", AppLanguage::English},
      {"zh", AppLanguage::English},
  };
  LocalizeManager* manager = LocalizeManager::Instance();
  for (const auto& c : cases) {
    Device::SetSystemLanguage(c.deviceLanguage);
    EXPECT_EQ(LocalizeManager::appLanguageFromSystemDefault(), c.expected) << c.deviceLanguage;
    // Hantai is no row's expected result, so the check below passes only if LoadAppLanguage really
    // overwrites the field.
    manager->language = AppLanguage::Hantai;
    manager->LoadAppLanguage();
    EXPECT_EQ(manager->language, c.expected) << c.deviceLanguage;
    EXPECT_EQ(LocalizeUI::IsJapanese(), c.expected == AppLanguage::Japanese) << c.deviceLanguage;
    EXPECT_EQ(LocalizeUI::IsEnglish(), c.expected != AppLanguage::Japanese) << c.deviceLanguage;
  }
}

TEST_F(LocalizeTest, NamesConvertBothWays) {
  struct ToName {
    int value;
    std::string name;
  };
  // The names belong to the values 0 to 6. The rows 7 and -1 lie just outside that range on either
  // side and must read as English.
  const std::vector<ToName> toName = {{0, "English"}, {1, "Japanese"}, {2, "Deutsch"}, {3, "Spanish"},
                                      {4, "Korean"},  {5, "French"},   {6, "Hantai"},  {7, "English"},
                                      {-1, "English"}};
  for (const auto& c : toName) {
    EXPECT_EQ(LocalizeManager::appLanguageToString(static_cast<AppLanguage>(c.value)), c.name) << c.value;
  }

  // Unknown names fall back to the device's language: run on a Japanese device so the fallback
  // cannot be mistaken for English.
  Device::SetSystemLanguage("ja");
  struct FromName {
    const char* name;
    AppLanguage expected;
  };
  // Matching is exact: a different case or a trailing space makes a name unknown, and so do an
  // empty string and a null pointer. With the device on "ja" those rows give Japanese.
  const std::vector<FromName> fromName = {
      {"English", AppLanguage::English},   {"Japanese", AppLanguage::Japanese}, {"Deutsch", AppLanguage::Deutsch},
      {"Spanish", AppLanguage::Spanish},   {"Korean", AppLanguage::Korean},     {"French", AppLanguage::French},
      {"Hantai", AppLanguage::Hantai},     {"english", AppLanguage::Japanese},  {"ENGLISH", AppLanguage::Japanese},
      {"English ", AppLanguage::Japanese}, {"", AppLanguage::Japanese},         {nullptr, AppLanguage::Japanese},
  };
  for (const auto& c : fromName) {
    EXPECT_EQ(LocalizeManager::stringToAppLanguage(c.name), c.expected) << (c.name ? c.name : "(missing)");
  }
  // Passes a std::string instead of a C string, and ties the name to the same number as the {6,
  // "Hantai"} row above.
  EXPECT_EQ(static_cast<int>(LocalizeManager::stringToAppLanguage(std::string("Hantai"))), 6);
  // The fallback goes through the device rule, in which only "ja" leaves English, so an unknown
  // name on a German device gives English and not Deutsch.
  Device::SetSystemLanguage("de");
  EXPECT_EQ(LocalizeManager::stringToAppLanguage("Englisch"), AppLanguage::English);
}

// The first Instance() call creates an object named "LocalizeManager" in the persistent scene, so
// replacing the active scene leaves both the object and the pointer valid.
TEST_F(LocalizeTest, InstanceIsOnePersistentObject) {
  engine.scenes().Register("Next", [](Scene&) {});
  LocalizeManager* first = LocalizeManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name, "LocalizeManager");
  EXPECT_EQ(&first->gameObject().scene(), &engine.scenes().persistent());
  EXPECT_EQ(LocalizeManager::Instance(), first);
  engine.scenes().LoadNow("Next");
  EXPECT_EQ(LocalizeManager::Instance(), first);
  EXPECT_EQ(LocalizeManager::mInstance.get(), first);
}

TEST_F(LocalizeTest, ASecondInstanceRemovesItselfButKeepsItsObject) {
  // Must come before the extra component is added, so that the extra one is the second and
  // therefore the one to go.
  LocalizeManager* registered = LocalizeManager::Instance();
  GameObject* extra = scene().CreateGameObject("Extra");
  extra->AddComponent<LocalizeManager>();
  // One frame is enough for the duplicate to notice the registered instance and be removed. Only
  // the component goes, as its object may carry other things.
  engine.Step();
  EXPECT_EQ(LocalizeManager::Instance(), registered);
  EXPECT_EQ(extra->GetComponent<LocalizeManager>(), nullptr);
  EXPECT_FALSE(extra->destroyed());
}

// A manager built by a scene is adopted as the instance but not moved to the persistent scene, so
// it ends with its own scene. Instance() must then make a new one instead of returning the dead
// one.
TEST_F(LocalizeTest, AnInstancePlacedInASceneGoesWithIt) {
  engine.scenes().Register("WithManager", [](Scene& s) { s.CreateGameObject("Placed")->AddComponent<LocalizeManager>(); });
  engine.scenes().Register("Empty", [](Scene&) {});
  engine.scenes().LoadNow("WithManager");
  LocalizeManager* placed = LocalizeManager::Instance();
  EXPECT_EQ(placed->gameObject().name, "Placed");
  engine.scenes().LoadNow("Empty");
  LocalizeManager* fresh = LocalizeManager::Instance();
  ASSERT_NE(fresh, nullptr);
  // The name tells the new manager from the placed one; comparing pointers would prove little,
  // since freed memory can be reused at the same address.
  EXPECT_EQ(fresh->gameObject().name, "LocalizeManager");
}

namespace {

// One row of a swap table. The name is also the object's name and, in the loops below, selects the
// rows that get a variant cleared, so renaming such a row means changing the matching comparison
// too.
struct Swap {
  std::string name;
  AppLanguage language;
  std::string expected;
};

// Every variant carries its own name so a result shows which field was picked.
void FillImages(LocalizeUI& ui) {
  ui.imageJp = "jp.svg";
  ui.imageEng = "eng.svg";
  ui.imageDeutsch = "de.svg";
  ui.imageSpanish = "es.svg";
  ui.imageKorean = "ko.svg";
  ui.imageFrensh = "fr.svg";
  ui.imageHantai = "hantai.svg";
}

// The Spanish word is filled in although Spanish is expected to show English: getting "cat" and
// not "gato" proves that the field is passed over, not merely empty.
void FillTexts(LocalizeUI& ui) {
  ui.strJp = "ねこ";
  ui.strEng = "cat";
  ui.strDeutsch = "Katze";
  ui.strSpanish = "gato";
  ui.strKorean = "고양이";
  ui.strFrench = "chat";
  ui.strHantai = "貓";
}

}  // namespace

TEST_F(LocalizeTest, ImagesPickTheirLanguageAndFallBackToEnglish) {
  // English stands in for three different reasons: Spanish shows it even with its own picture set,
  // a value outside the enum has no picture, and a language whose picture is empty falls back.
  const std::vector<Swap> cases = {
      {"japanese", AppLanguage::Japanese, "jp.svg"},   {"english", AppLanguage::English, "eng.svg"},
      {"spanish shows english", AppLanguage::Spanish, "eng.svg"},
      {"deutsch", AppLanguage::Deutsch, "de.svg"},     {"korean", AppLanguage::Korean, "ko.svg"},
      {"french", AppLanguage::French, "fr.svg"},       {"hantai", AppLanguage::Hantai, "hantai.svg"},
      {"unknown value", static_cast<AppLanguage>(9), "eng.svg"},
      {"japanese without its picture", AppLanguage::Japanese, "eng.svg"},
      {"korean without its picture", AppLanguage::Korean, "eng.svg"},
  };
  for (const auto& c : cases) {
    GameObject* object = scene().CreateGameObject(c.name);
    auto* image = object->AddComponent<Image>();
    // A starting value that no row expects, so a component that does nothing fails every row.
    image->sprite = "before.svg";
    auto* ui = object->AddComponent<LocalizeUI>();
    ui->uiType = LocalizeUI::UiType::Image;
    FillImages(*ui);
    if (c.name == "japanese without its picture") ui->imageJp.clear();
    if (c.name == "korean without its picture") ui->imageKorean.clear();
    // Has to be set before the frame below, because the component swaps once when it starts.
    // Objects from earlier rows stay in the scene but have already swapped.
    LocalizeManager::Instance()->language = c.language;
    engine.Step();
    EXPECT_EQ(image->sprite, c.expected) << c.name;
  }
}

TEST_F(LocalizeTest, LabelsPickTheirLanguageWithoutFallback) {
  // Unlike a picture, an empty Japanese text is shown as it is: the last row expects "" and not
  // "cat".
  const std::vector<Swap> cases = {
      {"japanese", AppLanguage::Japanese, "ねこ"},     {"english", AppLanguage::English, "cat"},
      {"spanish shows english", AppLanguage::Spanish, "cat"},
      {"deutsch", AppLanguage::Deutsch, "Katze"},      {"korean", AppLanguage::Korean, "고양이"},
      {"french", AppLanguage::French, "chat"},         {"hantai", AppLanguage::Hantai, "貓"},
      {"unknown value", static_cast<AppLanguage>(-3), "cat"},
      {"japanese left empty", AppLanguage::Japanese, ""},
  };
  for (bool styled : {false, true}) {
    for (const auto& c : cases) {
      GameObject* object = scene().CreateGameObject(c.name);
      // The two branches have unrelated pointer types, so each is cast to the shared base to give
      // the conditional one type.
      TextBase* label = styled ? static_cast<TextBase*>(object->AddComponent<StyledText>())
                               : static_cast<TextBase*>(object->AddComponent<Text>());
      label->text = "before";
      auto* ui = object->AddComponent<LocalizeUI>();
      ui->uiType = styled ? LocalizeUI::UiType::StyledText : LocalizeUI::UiType::Text;
      FillTexts(*ui);
      if (c.name == "japanese left empty") ui->strJp.clear();
      LocalizeManager::Instance()->language = c.language;
      engine.Step();
      EXPECT_EQ(label->text, c.expected) << c.name << (styled ? " (styled)" : "");
    }
  }
}

TEST_F(LocalizeTest, ButtonsFollowTheDeviceNotTheManager) {
  struct Case {
    std::string device;
    AppLanguage managerLanguage;
    std::string face;
    std::string pressed;
  };
  // In the first two rows the device and the manager disagree, which shows that the device wins.
  // The third has both on German and still gets the English pictures, as a button has only a
  // Japanese and an English set.
  const std::vector<Case> cases = {
      {"en", AppLanguage::Japanese, "on_eng.svg", "pressed_eng.svg"},
      {"ja", AppLanguage::English, "on_jp.svg", "pressed_jp.svg"},
      {"de", AppLanguage::Deutsch, "on_eng.svg", "pressed_eng.svg"},
  };
  for (const auto& c : cases) {
    Device::SetSystemLanguage(c.device);
    GameObject* object = scene().CreateGameObject("Button " + c.device);
    auto* image = object->AddComponent<Image>();
    auto* button = object->AddComponent<Button>();
    auto* ui = object->AddComponent<LocalizeUI>();
    ui->uiType = LocalizeUI::UiType::Button;
    ui->buttonOnJp = "on_jp.svg";
    ui->buttonOnEng = "on_eng.svg";
    // The off and disabled pictures get a name that no row expects, so picking one of them for the
    // face would show up in the check.
    ui->buttonOffJp = ui->buttonOffEng = ui->buttonDisableJp = ui->buttonDisableEng = "unused.svg";
    ui->mSpriteStateJp.pressedSprite = "pressed_jp.svg";
    ui->mSpriteStateEng.pressedSprite = "pressed_eng.svg";
    LocalizeManager::Instance()->language = c.managerLanguage;
    engine.Step();
    EXPECT_EQ(image->sprite, c.face) << c.device;
    EXPECT_EQ(button->spriteState.pressedSprite, c.pressed) << c.device;
    EXPECT_EQ(ui->mButton.get(), button);
  }
}

TEST_F(LocalizeTest, MissingWidgetLogsAnErrorAndChangesNothing) {
  std::vector<std::string> errors;
  // Only errors are collected, so other log lines cannot upset the count below. The line is a
  // view, so its text is copied into a string to outlast the call.
  Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  // A styled label is not a plain label: a Text-kind component on it finds nothing.
  GameObject* object = scene().CreateGameObject("Title");
  auto* styled = object->AddComponent<StyledText>();
  styled->text = "before";
  auto* ui = object->AddComponent<LocalizeUI>();
  ui->uiType = LocalizeUI::UiType::Text;
  FillTexts(*ui);
  engine.Step();
  // An ASSERT, because the next check reads errors[0] and must not run on an empty list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Title"), std::string::npos);
  EXPECT_EQ(styled->text, "before");
  ui->ChangeImage();  // still harmless
  EXPECT_EQ(styled->text, "before");
}

TEST_F(LocalizeTest, SwapsOnceAtStartUntilAskedAgain) {
  GameObject* object = scene().CreateGameObject("Label");
  auto* label = object->AddComponent<Text>();
  auto* ui = object->AddComponent<LocalizeUI>();
  ui->uiType = LocalizeUI::UiType::Text;
  FillTexts(*ui);
  LocalizeManager::Instance()->language = AppLanguage::English;
  engine.Step();
  EXPECT_EQ(label->text, "cat");
  // Changing the language notifies no component: the label keeps "cat" through the next frame, and
  // only an explicit ChangeImage() reads the language again. Despite its name, that call updates
  // texts too.
  LocalizeManager::Instance()->language = AppLanguage::Japanese;
  engine.Step();
  EXPECT_EQ(label->text, "cat");
  ui->ChangeImage();
  EXPECT_EQ(label->text, "ねこ");
}
