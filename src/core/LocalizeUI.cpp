/*
 * Puts the right language variant on the one widget this component shares an object with. Start
 * looks up the widget named by uiType and keeps a reference to it, then ChangeImage copies the
 * matching sprite or text across. ChangeImage can be called again after the language changes, but
 * it depends on the reference Start stored. AttachText sets up a label from code.
 */
#include "core/LocalizeUI.h"

#include "core/LocalizeManager.h"
#include "engine/device/Device.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"

namespace {

const char* KindName(LocalizeUI::UiType type) {
  switch (type) {
    case LocalizeUI::UiType::Button: return "button";
    case LocalizeUI::UiType::Image: return "image";
    case LocalizeUI::UiType::Text: return "text label";
    case LocalizeUI::UiType::StyledText: return "styled text label";
  }
  return "widget";
}

}  // namespace

// Fills only the reference that uiType selects. If the widget is absent, the error is logged and
// ChangeImage then returns without changing anything.
void LocalizeUI::Start() {
  bool found = false;
  switch (uiType) {
    case UiType::Button:
      mButton = GetComponent<engine::Button>();
      found = static_cast<bool>(mButton);
      break;
    case UiType::Image:
      mImage = GetComponent<engine::Image>();
      found = static_cast<bool>(mImage);
      break;
    case UiType::Text:
      mText = GetComponent<engine::Text>();
      found = static_cast<bool>(mText);
      break;
    case UiType::StyledText:
      styledText = GetComponent<engine::StyledText>();
      found = static_cast<bool>(styledText);
      break;
  }
  if (!found) {
    engine::Log::Error("LocalizeUI on \"" + gameObject().name + "\" has no " + KindName(uiType) + " to localize");
  }
  ChangeImage();
}

void LocalizeUI::ChangeImage() {
  switch (uiType) {
    case UiType::Button: {
      engine::Button* button = mButton.get();
      if (!button) return;
      engine::Image* face = button->image();
      // Buttons carry two variants and ask the device directly, while images and labels follow
      // LocalizeManager's `language`. Setting that field to another language therefore leaves
      // buttons as they were.
      const bool english = IsEnglish();
      if (face) face->sprite = english ? buttonOnEng : buttonOnJp;
      button->spriteState = english ? mSpriteStateEng : mSpriteStateJp;
      return;
    }
    case UiType::Image: {
      engine::Image* image = mImage.get();
      if (!image) return;
      // Starts at English so that languages without a case of their own keep it. Korean with no
      // imageKorean also ends up with imageEng, through the empty test below.
      const std::string* picked = &imageEng;
      switch (LocalizeManager::Instance()->language) {
        case AppLanguage::Japanese: picked = &imageJp; break;
        case AppLanguage::Deutsch: picked = &imageDeutsch; break;
        case AppLanguage::Korean: picked = &imageKorean; break;
        case AppLanguage::French: picked = &imageFrensh; break;
        case AppLanguage::Hantai: picked = &imageHantai; break;
        default: break;  // English, Spanish and unknown values
      }
      // A missing variant falls back to the English picture.
      image->sprite = picked->empty() ? imageEng : *picked;
      return;
    }
    case UiType::Text:
    case UiType::StyledText: {
      // Both casts go to the shared base, giving the two label kinds one type and one path for
      // setting the text.
      engine::TextBase* label = uiType == UiType::Text ? static_cast<engine::TextBase*>(mText.get())
                                                        : static_cast<engine::TextBase*>(styledText.get());
      if (!label) return;
      // No fallback for labels: an empty variant shows as empty.
      switch (LocalizeManager::Instance()->language) {
        case AppLanguage::Japanese: label->text = strJp; break;
        case AppLanguage::Deutsch: label->text = strDeutsch; break;
        case AppLanguage::Korean: label->text = strKorean; break;
        case AppLanguage::French: label->text = strFrench; break;
        case AppLanguage::Hantai: label->text = strHantai; break;
        default: label->text = strEng; break;
      }
      return;
    }
  }
}

// Means "not Japanese": a French device also answers true.
bool LocalizeUI::IsEnglish() { return !engine::Device::Current().IsJapanese(); }

bool LocalizeUI::IsJapanese() { return engine::Device::Current().IsJapanese(); }

// `label` must not be null. The Japanese text is only a first value, replaced when Start runs
// ChangeImage. Start must come after the fields below are set, since it chooses the widget by
// uiType. Only the Japanese and English strings are filled in here.
LocalizeUI* LocalizeUI::AttachText(engine::TextBase* label, const std::string& japanese, const std::string& english) {
  label->text = japanese;
  auto* localize = label->gameObject().AddComponent<LocalizeUI>();
  // The caller passes a base pointer, so the label's real type is tested at run time. Start needs
  // the exact kind to find it again.
  localize->uiType = dynamic_cast<engine::StyledText*>(label) ? UiType::StyledText : UiType::Text;
  localize->strJp = japanese;
  localize->strEng = english;
  return localize;
}
