#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "ranking/EncryptSendScoreObject.h"
#include "protocol/ScorePayloadCipher.h"

// App-wide: encrypts a finished game's score record under the key shared with the score server
// (build setting "scorePayloadKeyText"). The key is read once when the component wakes; an empty
// key is reported then as an error, and every record encrypted afterwards comes back empty, which
// the server client refuses to send.
class KbScoreEnctyptManager : public engine::Component {
 public:
  static engine::Ref<KbScoreEnctyptManager> mInstance;
  static constexpr const char* kKeySetting = "scorePayloadKeyText";

  // The registered instance, or a new persistent "KbScoreEnctyptManager" object carrying one.
  static KbScoreEnctyptManager* Instance();

  void Awake() override;

  bool HasKey() const { return cipher_.has_value(); }

  // Fresh IV from the game's general random generator (bytes 0..253), AES-256-CBC, PKCS#7.
  // Synchronous and quick: one record is a few hundred bytes.
  EncryptSendScoreObject EncryptScoreObject(const std::string& data);

 private:
  void LoadKey();

  std::optional<ScorePayloadCipher> cipher_;
  bool loaded_ = false;
};
