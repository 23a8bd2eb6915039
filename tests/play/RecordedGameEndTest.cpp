// The recorded game of bench/recordings must end exactly as it always has: every animal's pose
// bit for bit, the count and the height. Any change to the engine, the physics or how Box2D is
// built that moves a single body by one bit shows up here (a tower is chaotic: small differences
// grow over 25 drops). CRITTER_WRITE_EXPECTED=1 writes the expected file anew, after a change
// whose different outcome was shown to be acceptable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bot/InputReplayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "play/AnimalGenerator.h"
#include "scenes/SceneRegistry.h"

namespace {

const std::string kRecording = std::string(CRITTER_SOURCE_DIR) + "/bench/recordings/tower25.json";
const std::string kExpected = std::string(CRITTER_SOURCE_DIR) + "/tests/play/data/tower25_end.json";

// Hexadecimal floats print every bit and read back exactly.
std::string Exact(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

nlohmann::json ReplayToTheEnd(const InputReplayer& recording) {
  engine::Runtime runtime;
  engine::Device::Use(*engine::DeviceProfile::ByName(recording.device()));
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  engine::Engine engine(engine::Engine::Options{true});
  RegisterGameScenes(engine.scenes());
  InputReplayer replayer = recording;
  replayer.Apply();
  engine.scenes().LoadNow(FirstSceneName());
  while (!replayer.Finished(engine)) {
    replayer.BeforeStep(engine);
    engine.Step();
  }
  nlohmann::json end = {{"scene", engine::SceneManager::ActiveSceneName()}, {"frames", engine.frameCount()}};
  engine::GameObject* object = engine::GameObject::Find("AnimalGenerator");
  if (!object || !object->GetComponent<AnimalGenerator>()) return end;
  const AnimalGenerator& generator = *object->GetComponent<AnimalGenerator>();
  end["count"] = generator.score;
  end["height"] = Exact(generator.scoreHeight);
  nlohmann::json animals = nlohmann::json::array();
  for (const auto& animal : generator.createdAnimals) {
    if (!animal) continue;
    const engine::Vec3 p = animal->transform().position();
    animals.push_back({animal->name, Exact(p.x), Exact(p.y), Exact(animal->transform().rotation())});
  }
  end["animals"] = animals;
  return end;
}

TEST(RecordedGameEndTest, TheRecordedTowerEndsBitForBitAsStored) {
  InputReplayer recording;
  std::string error;
  ASSERT_TRUE(recording.Load(kRecording, &error)) << error;
  const nlohmann::json end = ReplayToTheEnd(recording);
  ASSERT_TRUE(end.contains("animals")) << "the replay did not end in the game scene: " << end.dump();
  EXPECT_GE(end["animals"].size(), 20u);

  if (std::getenv("CRITTER_WRITE_EXPECTED")) {
    std::ofstream(kExpected) << end.dump(1) << '\n';
    GTEST_SKIP() << "wrote " << kExpected;
  }
  std::ifstream file(kExpected);
  ASSERT_TRUE(file) << "missing " << kExpected;
  const nlohmann::json expected = nlohmann::json::parse(file);
  EXPECT_EQ(end["count"], expected["count"]);
  EXPECT_EQ(end["height"], expected["height"]);
  EXPECT_EQ(end["frames"], expected["frames"]);
  ASSERT_EQ(end["animals"].size(), expected["animals"].size());
  for (size_t i = 0; i < expected["animals"].size(); ++i) {
    EXPECT_EQ(end["animals"][i], expected["animals"][i]) << "animal " << i << " (name, x, y, degrees)";
  }
}

}  // namespace
