/*
 * Builds the news, feedback and tracking explanation popups, the two corner buttons, and the
 * object that checks the version file. Each popup is a factory card with a manager script on its
 * root; the script's methods are bound to the buttons through Bind. Build creates the explanation
 * last and only then connects the news card's button to it, because BuildNews has to hand that
 * button out unbound. The returned Panels keep the two scripts that need the shared alert, which
 * the caller supplies later through BindAlert.
 */
#include "scenes/TitleServicePanelsBuilder.h"

#include <string>

#include "core/KbPanelFactory.h"
#include "core/KbPopUp.h"
#include "core/LocalizeUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "scenes/SceneObjectNames.h"
#include "title/ATTDialogManager.h"
#include "title/GoyoubouManager.h"
#include "title/JsonSetting.h"
#include "title/NewsManager.h"

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;
using L = TitleServicePanelsBuilder;

namespace {

// Anchors are fractions of the parent with y growing upwards, so offsets from the top are negative
// to go down and those from the right edge are negative to go left.
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kCloseSize{84, 84};
constexpr Vec2 kClosePos{-64, -64};
constexpr Vec2 kHeaderPos{0, -75};
constexpr float kHeaderFontSize = 48;

// Adjacent literals join into one string, and the line breaks are set by hand for the news body's
// width. The release number is part of the wording, so change it here and in the English text
// together.
constexpr const char* kNewsJp =
    "クリッタースタック 1.5 をリリースしました！\n\n"
    "動物を左右に動かし、回して、そっと落として、\n"
    "できるだけ高いタワーを作りましょう。\n"
    "ふつうの台とちいさい台のどちらでも\n"
    "ベスト記録とデイリーランクが残ります。\n\n"
    "ご意見・ご要望は「ご意見」ボタンから\n"
    "お寄せください。\n\n"
    "遊んでいただきありがとうございます！";
constexpr const char* kNewsEn =
    "Critter Stack 1.5 is out!\n\n"
    "Slide, turn and drop the animals and build\n"
    "the tallest tower you can. Your best towers\n"
    "and your daily rank are kept for the normal\n"
    "and the small platform alike.\n\n"
    "Ideas or problems? Tell us with the\n"
    "Feedback button.\n\n"
    "Thank you for playing!";

// Gives null when the button has no child named "Text" or that child has no Text component.
// CornerButton tests for this before styling the caption.
engine::Text* CaptionOf(engine::Button* button) {
  GameObject* caption = button->gameObject().FindChild("Text");
  return caption ? caption->GetComponent<engine::Text>() : nullptr;
}

// Creates the button without a caption and leaves the wording in both languages to LocalizeUI.
engine::Button* LocalizedButton(GameObject* parent, const std::string& name, const std::string& jp,
                                const std::string& en, const UiFactory::Layout& layout, Color fill) {
  engine::Button* button = UiFactory::CreateButton(parent, name, "", layout, fill);
  LocalizeUI::AttachText(CaptionOf(button), jp, en);
  return button;
}

engine::Text* Header(GameObject* card, const std::string& jp, const std::string& en) {
  engine::Text* header = UiFactory::CreateText(card, "Header", "", {kTop, kHeaderPos, {500, 80}}, kHeaderFontSize);
  header->bold = true;
  header->color = UiStyle::kText;
  LocalizeUI::AttachText(header, jp, en);
  return header;
}

// A template because the handlers belong to three different manager classes. The listener keeps
// copies of the ref and the member pointer, and a press does nothing once the ref tests empty.
// Handlers must be non-const, take no arguments and return nothing.
template <typename Owner>
void Bind(engine::Button* button, Owner* owner, void (Owner::*handler)()) {
  const engine::Ref<Owner> ref(owner);
  button->onClick.AddListener([ref, handler] {
    if (ref) (ref.get()->*handler)();
  });
}

// The cross needs no translation, so the plain factory button is enough. Closing is left to the
// owner's handler; nothing here hides the popup directly.
template <typename Owner>
void CloseButton(GameObject* card, Owner* owner, void (Owner::*handler)()) {
  engine::Button* close = UiFactory::CreateButton(card, "CloseButton", "×", {kTopRight, kClosePos, kCloseSize},
                                                  UiStyle::kTextMuted);
  close->image()->cornerRadius = kCloseSize.y / 2;
  Bind(close, owner, handler);
}

// x counts from the top centre of the parent, not from a corner, and Build passes the safe area
// node as the parent. The radius of half the height, 70 / 2 = 35, rounds the ends fully.
engine::Button* CornerButton(GameObject* canvas, const std::string& name, float x, const std::string& jp,
                             const std::string& en) {
  engine::Button* button = LocalizedButton(canvas, name, jp, en, {kTop, {x, L::kCornerButtonY}, L::kCornerButtonSize},
                                           Color{1, 1, 1, 0.85f});
  button->image()->cornerRadius = L::kCornerButtonSize.y / 2;
  button->image()->shadowColor = UiStyle::kPanelShadow;
  if (engine::Text* caption = CaptionOf(button)) {
    caption->fontSize = L::kCornerFontSize;
    caption->color = UiStyle::kText;
  }
  return button;
}

// Wires the form in both directions: the script gets pointers to the field and its texts, and the
// close and send buttons call back into the script.
GoyoubouManager* BuildFeedback(GameObject* canvas) {
  KbPopUp* popUp = KbPanelFactory::CreatePopUp(canvas, "FeedbackView", L::kFeedbackCardSize);
  GameObject* card = popUp->contents.get();
  auto* form = popUp->gameObject().AddComponent<GoyoubouManager>();
  Header(card, "ご意見・ご要望", "Feedback");
  CloseButton(card, form, &GoyoubouManager::CloseAction);

  engine::InputField* field = UiFactory::CreateInputField(card, "FeedbackInputField", "", {kTop, L::kFieldPos, L::kFieldSize});
  field->multiLine = true;
  field->characterLimit = L::kFeedbackCharacterLimit;
  form->inputField = field;
  // The cast gives null if the component is missing or of another type. In that case the alignment
  // is skipped and the form's pointer is left as it was; the placeholder below is handled the same
  // way.
  if (auto* typed = dynamic_cast<engine::Text*>(field->textComponent.get())) {
    typed->alignment = engine::TextAlign::UpperLeft;
    form->inputFieldText = typed;
  }
  if (auto* placeholder = dynamic_cast<engine::Text*>(field->placeholder.get())) {
    placeholder->alignment = engine::TextAlign::UpperLeft;
    LocalizeUI::AttachText(placeholder, "ご意見やご要望、不具合を\nお聞かせください", "Tell us an idea or a problem");
    form->placeHolderText = placeholder;
  }

  engine::Text* sub = UiFactory::CreateText(card, "SubText", "", {kTop, L::kSubTextPos, {500, 50}}, UiStyle::kSmallSize);
  sub->color = UiStyle::kTextMuted;
  // Left empty on purpose of the form, which receives the pointer and owns what it shows.
  form->subText = sub;
  engine::Button* send = LocalizedButton(card, "SendButton", "送信", "Send", {kTop, L::kSendPos, L::kSendSize},
                                         UiStyle::kPrimary);
  send->image()->cornerRadius = L::kSendSize.y / 2;
  Bind(send, form, &GoyoubouManager::PostAction);
  return form;
}

// Writes the tracking button through consentButton, which must not be null. The button comes back
// without a listener, as the explanation it opens has not been built yet.
NewsManager* BuildNews(GameObject* canvas, engine::Button** consentButton) {
  KbPopUp* popUp = KbPanelFactory::CreatePopUp(canvas, "NewsView", L::kNewsCardSize);
  GameObject* card = popUp->contents.get();
  auto* news = popUp->gameObject().AddComponent<NewsManager>();
  Header(card, "お知らせ", "News");
  CloseButton(card, news, &NewsManager::CloseButtonPressed);
  engine::Text* body = UiFactory::CreateText(card, "NewsText", "", {kTop, L::kNewsBodyPos, L::kNewsBodySize},
                                             UiStyle::kSmallSize);
  body->alignment = engine::TextAlign::UpperLeft;
  body->color = UiStyle::kText;
  LocalizeUI::AttachText(body, kNewsJp, kNewsEn);
  *consentButton = LocalizedButton(card, SceneObjectNames::ConsentButton, "トラッキングについて", "About tracking",
                                   {{0.5f, 0}, L::kConsentButtonPos, L::kConsentButtonSize}, UiStyle::kSecondary);
  (*consentButton)->image()->cornerRadius = L::kConsentButtonSize.y / 2;
  return news;
}

// One complete card for one language, so the button label is plain text and the artwork path
// selects the language. The Next buttons of both cards call the same manager method.
GameObject* ConsentCard(GameObject* parent, const std::string& name, const std::string& artwork,
                        ATTDialogManager* manager, const std::string& nextName, const std::string& nextLabel) {
  engine::Image* card = UiFactory::CreatePanel(parent, name, {{0.5f, 0.5f}, {0, 0}, L::kConsentCardSize});
  GameObject* root = &card->gameObject();
  engine::Image* picture = UiFactory::CreateImage(root, "Artwork", {kTop, L::kArtworkPos, L::kArtworkSize});
  picture->sprite = artwork;
  picture->raycastTarget = false;
  engine::Button* next = UiFactory::CreateButton(root, nextName, nextLabel, {kTop, L::kNextPos, L::kNextSize},
                                                 UiStyle::kPrimary);
  next->image()->cornerRadius = L::kNextSize.y / 2;
  Bind(next, manager, &ATTDialogManager::NextButtonPressed);
  // Hidden and folded up until the popup grows it, like every popup card.
  root->transform().localScale = {0, 0, 0};
  // An inactive card with zero scale stays invisible until something both activates and enlarges
  // it; doing one of the two is not enough.
  root->SetActive(false);
  return root;
}

// Added after the artwork, so it draws on top of it. It covers y from -560 to -820, within the
// artwork's -40 to -840, and takes no presses.
GameObject* Sample(GameObject* card, const std::string& name, const std::string& picture) {
  engine::Image* sample = UiFactory::CreateImage(card, name, {kTop, L::kSamplePos, L::kSampleSize});
  sample->sprite = picture;
  sample->raycastTarget = false;
  return &sample->gameObject();
}

ATTDialogManager* BuildConsent(GameObject* canvas) {
  KbPopUp* popUp = KbPanelFactory::CreatePopUp(canvas, "ATTDescriptionView", L::kConsentCardSize);
  // The explanation brings its own cards, one per language; the factory's empty card stays hidden.
  GameObject* root = &popUp->gameObject();
  auto* manager = root->AddComponent<ATTDialogManager>();
  // Beside the factory's card, inside the safe area like it.
  GameObject* cards = &popUp->contents->transform().parent()->gameObject();
  GameObject* jp = ConsentCard(cards, "ATTContentsJp", "ui/att_explain_ja.svg", manager, "ATTNextButtonJp", "次へ");
  GameObject* en = ConsentCard(cards, "ATTContentsEn", "ui/att_explain_en.svg", manager, "ATTNextButtonEn", "Next");
  manager->attObjectJp = jp;
  manager->attObjectEn = en;
  // Both samples belong to the Japanese card; the English one gets none, so these pointers say
  // nothing about the card in use there.
  manager->dialogSample = Sample(jp, "DialogSample", "ui/att_prompt_sample.svg");
  manager->dialogSampleOrange = Sample(jp, "DialogSampleOrange", "ui/att_prompt_sample_orange.svg");
  // The popup starts with the Japanese card as its contents, in place of the factory's card. The
  // English card is reachable through the manager's attObjectEn.
  popUp->contents = jp;
  return manager;
}

}  // namespace

TitleServicePanelsBuilder::Panels TitleServicePanelsBuilder::Build(engine::Scene& scene, GameObject* canvas,
                                                                 GameObject* safeArea) {
  Panels panels;
  // This script has no panel of its own, so it lives on a separate scene object. It is returned
  // because it needs the alert later.
  panels.versionCheck = scene.CreateGameObject("JsonSetting")->AddComponent<JsonSetting>();

  engine::Button* consentButton = nullptr;
  NewsManager* news = BuildNews(canvas, &consentButton);
  panels.feedback = BuildFeedback(canvas);
  // The two x values mirror each other: -375 + 110 = -265 and 375 - 110 = 265. With a width of 170
  // the buttons cover -350 to -180 and 180 to 350.
  Bind(CornerButton(safeArea, SceneObjectNames::NewsButton, -375 + kCornerButtonInsetX, "お知らせ", "News"), news,
       &NewsManager::Show);
  Bind(CornerButton(safeArea, SceneObjectNames::FeedbackButton, 375 - kCornerButtonInsetX, "ご意見", "Feedback"),
       panels.feedback, &GoyoubouManager::ShowAction);
  // Built last, so the explanation opens over the news card it can be reached from.
  ATTDialogManager* consent = BuildConsent(canvas);
  // Both ends exist only at this point: BuildNews has filled in the button and BuildConsent has
  // returned the manager.
  Bind(consentButton, consent, &ATTDialogManager::ShowMyATTDescriptionView);
  return panels;
}

// Const because it changes the scripts pointed to and not the struct. Null members are skipped, so
// a default Panels does nothing, and a second call replaces the alert given before.
void TitleServicePanelsBuilder::Panels::BindAlert(GameObject* simpleAlert) const {
  if (feedback) feedback->completeAlertObject = simpleAlert;
  if (versionCheck) versionCheck->simpleAlert = simpleAlert;
}
