#pragma once

#include <cstdint>
#include <string>

#include "core/AppLanguage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteState.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"

// Put on a button, picture or label: when it starts it swaps the widget's sprite, picture or
// text to the variant of the current language. Sprites are asset paths; the variants are
// scene configuration. Buttons follow the device language itself; pictures and labels follow
// LocalizeManager's language.
class LocalizeUI : public engine::Component {
 public:
  enum class UiType : int32_t { Button = 0, Image = 1, Text = 2, StyledText = 3 };

  std::string buttonOnJp;
  std::string buttonOffJp;       // kept with the scene's configuration; the swap does not use it
  std::string buttonDisableJp;   // likewise
  std::string buttonOnEng;
  std::string buttonOffEng;      // likewise
  std::string buttonDisableEng;  // likewise
  engine::SpriteState mSpriteStateJp;
  engine::SpriteState mSpriteStateEng;
  engine::Ref<engine::Button> mButton;
  std::string imageJp;
  std::string imageEng;
  std::string imageDeutsch;
  std::string imageSpanish;  // not used: Spanish shows imageEng
  std::string imageKorean;
  std::string imageFrensh;
  std::string imageHantai;
  engine::Ref<engine::Image> mImage;
  std::string strJp;
  std::string strEng;
  std::string strKorean;
  std::string strDeutsch;
  std::string strSpanish;  // not used: Spanish shows strEng
  std::string strFrench;
  std::string strHantai;
  engine::Ref<engine::Text> mText;
  engine::Ref<engine::StyledText> styledText;
  UiType uiType = UiType::Button;

  void Start() override;

  void ChangeImage();

  // Scene building: gives a label its Japanese text and the swap to its English form at start.
  static LocalizeUI* AttachText(engine::TextBase* label, const std::string& japanese, const std::string& english);

  static bool IsEnglish();
  static bool IsJapanese();
};
