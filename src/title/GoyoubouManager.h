#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

// The feedback form of the title screen: the player types a request or a problem and sends it,
// with the app version and a few device facts, as a form post; a simple alert tells the outcome.
class GoyoubouManager : public engine::Component {
 public:
  static constexpr float kShortScreenRatio = 1.4f;
  static constexpr float kShortScreenScale = 0.8f;
  static constexpr const char* kSendingText = "Sending..";
  static constexpr const char* kPlaceholderJp = "ここに書いてくださいʕ •ᴥ• ʔ";
  static constexpr const char* kPlaceholderEn = "Enter text here ʕ •ᴥ• ʔ";

  engine::Ref<engine::Text> inputFieldText;
  engine::Ref<engine::Text> placeHolderText;
  bool sending = false;
  engine::Ref<engine::Text> subText;
  std::string alreadySendText = "ttt";
  engine::Ref<engine::GameObject> completeAlertObject;
  // The field the player types into; it owns the text that `inputFieldText` shows.
  engine::Ref<engine::InputField> inputField;

  void Start() override;

  void ShowAction();
  void CloseAction();
  void PostAction();
  engine::Routine PostData();
  void ShowSuccessAlert();
  void ShowAlreadySendAlert();
  void ShowFailAlert();

  // The four form fields, in the order the receiving form expects them.
  static std::vector<std::pair<std::string, std::string>> FormFields(const std::string& text);

 private:
  std::string TypedText() const;
  void ShowOutcome(const char* jpText, const char* enText, bool closeFormFirst);
};
