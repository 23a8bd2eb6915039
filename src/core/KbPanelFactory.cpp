/*
 * Assembles dialogs from engine widgets and wires them to the components that run them.
 * CreatePopUp builds the hidden backdrop and card and hands both to a KbPopUp; CreateSimpleAlert
 * starts from that popup and adds a message, a button and a KbSimpleAlert. Nothing is shown here:
 * the popup's opening methods switch the parts on.
 */
#include "core/KbPanelFactory.h"

#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

using engine::UiFactory;
using engine::UiStyle;

KbPopUp* KbPanelFactory::CreatePopUp(engine::GameObject* parent, const std::string& name, engine::Vec2 contentsSize) {
  engine::GameObject& root = UiFactory::CreateStretched(parent, name)->gameObject();

  engine::Image* backdrop = UiFactory::CreateBackdrop(&root, "Backdrop");
  auto* fadeIn = backdrop->gameObject().AddComponent<engine::TweenAnimation>();
  fadeIn->kind = engine::TweenAnimation::Kind::Color;
  // Same colour as the target with zero alpha, so only the opacity changes during the fade.
  fadeIn->fromColor = engine::Color{UiStyle::kBackdrop.r, UiStyle::kBackdrop.g, UiStyle::kBackdrop.b, 0};
  fadeIn->toColor = UiStyle::kBackdrop;
  fadeIn->duration = KbPopUp::kOpenSeconds;
  // The tween's callbacks hold a Ref instead of the raw pointer, so they can test whether the
  // image still exists before touching it.
  const engine::Ref<engine::Image> backdropRef(backdrop);
  fadeIn->colorGetter = [backdropRef] { return backdropRef ? backdropRef->color : engine::Color::Clear(); };
  fadeIn->colorSetter = [backdropRef](engine::Color c) {
    if (backdropRef) backdropRef->color = c;
  };
  backdrop->gameObject().SetActive(false);

  // The backdrop covers the whole screen; the card centres in the safe area.
  engine::GameObject* safe = &engine::SafeArea::CreateNode(&root)->gameObject();
  engine::Image* card = UiFactory::CreatePanel(safe, "Contents", {{0.5f, 0.5f}, {}, contentsSize});
  card->gameObject().transform().localScale = {0, 0, 0};
  card->gameObject().SetActive(false);

  auto* popUp = root.AddComponent<KbPopUp>();
  popUp->backgroundPanel = &backdrop->gameObject();
  popUp->contents = &card->gameObject();
  return popUp;
}

KbSimpleAlert* KbPanelFactory::CreateSimpleAlert(engine::GameObject* parent, const std::string& name) {
  KbPopUp* popUp = CreatePopUp(parent, name);
  engine::GameObject* card = popUp->contents.get();
  const engine::Vec2 size = UiStyle::kAlertSize;

  const float messageHeight = size.y - KbSimpleAlert::kMessageTop - KbSimpleAlert::kMessageBottom;
  // Anchored to the card's top edge, with the centre half a label below the top margin. With
  // margins of 20 above and 100 below, a 400-high card gives a 280-high label at -160.
  // FitCardToMessage uses the same formula after resizing.
  engine::Text* message = UiFactory::CreateText(
      card, "Text", "",
      {{0.5f, 1}, {0, -(KbSimpleAlert::kMessageTop + messageHeight / 2)}, {size.x - 2 * UiStyle::kPadding, messageHeight}},
      UiStyle::kBodySize);
  message->wordWrap = true;
  message->shrinkToFit = true;  // only a message taller than the tallest card

  // Anchored to the bottom edge, so it stays at the bottom margin when the card grows.
  engine::Button* ok = UiFactory::CreateButton(
      card, "OkButton", "OK",
      {{0.5f, 0}, {0, UiStyle::kPadding + UiStyle::kButtonSize.y / 2}, UiStyle::kButtonSize}, UiStyle::kPrimary);

  // Must sit on the popup's own object, because KbSimpleAlert finds its KbPopUp with GetComponent.
  auto* alert = popUp->gameObject().AddComponent<KbSimpleAlert>();
  alert->titleText = message;
  const engine::Ref<KbSimpleAlert> alertRef(alert);
  ok->onClick.AddListener([alertRef] {
    if (alertRef) alertRef->OkButtonPressed();
  });
  return alert;
}
