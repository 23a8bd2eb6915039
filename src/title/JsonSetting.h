#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

// The remote version file check of the title scene: fetches the latest and the minimum version for
// each platform once per start, stores the outcome and invites (or asks) the player to update.
class JsonSetting : public engine::Component {
 public:
  // The version file's fields; a key that is absent reads as 0.
  struct Item {
    float latest_v_ios = 0;
    float require_v_ios = 0;
    float latest_v_android = 0;
    float require_v_android = 0;
  };

  engine::Ref<engine::GameObject> simpleAlert;

  void Start() override;

  engine::Routine CheckVersion();
  void ShowRequireUpdateAlert();
  void ShowAlert();
  void OpenStorePage();

  // A JSON object's version fields; nothing when the text is not a JSON object.
  static std::optional<Item> ParseItem(const std::string& body);
  // A version text read as a decimal number ("1.5"); nothing when it is not one whole number.
  static std::optional<float> ParseVersion(const std::string& text);
  // The build is older than `version` when its number is strictly below it.
  static bool IsOlder(float build, float version) { return build < version; }

 private:
  void Apply(const Item& item, float build);
};
