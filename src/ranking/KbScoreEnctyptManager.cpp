/*
 * Encrypts score texts on one persistent component that reads its key from the build settings
 * once. Instance finds or creates the component, Awake registers it and loads the key, and
 * encryption reuses the cipher built then.
 */
#include "ranking/KbScoreEnctyptManager.h"

#include "engine/services/BuildConfig.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"

engine::Ref<KbScoreEnctyptManager> KbScoreEnctyptManager::mInstance;

KbScoreEnctyptManager* KbScoreEnctyptManager::Instance() {
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("KbScoreEnctyptManager");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<KbScoreEnctyptManager>();
}

void KbScoreEnctyptManager::Awake() {
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    // A second live component steps aside before loading a key, so the registered one stays in
    // charge.
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
  LoadKey();
}

void KbScoreEnctyptManager::LoadKey() {
  if (loaded_) return;
  // Set before the key is read, so an empty key is reported once and not again with each finished
  // game.
  loaded_ = true;
  // The value itself is a secret and never appears in a message.
  const std::string keyText = engine::BuildConfig::Instance().GetString(kKeySetting, "");
  if (!ScorePayloadCipher::IsUsableKeyText(keyText)) {
    engine::Log::Error(std::string("KbScoreEnctyptManager: the build setting \"") + kKeySetting +
                       "\" is empty; finished games will not be sent to the score server");
    return;
  }
  cipher_.emplace(keyText);
}

EncryptSendScoreObject KbScoreEnctyptManager::EncryptScoreObject(const std::string& data) {
  LoadKey();  // in case a caller got here before Awake ran
  if (!cipher_) return {};
  const ScorePayloadCipher::RandomRange draw = [](int minInclusive, int maxInclusive) {
    // The cipher asks for an inclusive maximum and Range excludes its upper bound, hence the + 1:
    // without it 253 would never be drawn.
    return engine::Random::Instance().Range(minInclusive, maxInclusive + 1);
  };
  const ScorePayloadCipher::Payload payload = cipher_->Encrypt(data, draw);
  return {payload.ivBase64, payload.dataBase64};
}
