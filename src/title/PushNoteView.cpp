/*
 * Puts a message on a card that is built at the first call and found again by its canvas name
 * later, so callers keep no pointer to it. Show fills the card and schedules a Hide; a pair of
 * counters matches hides to shows, which keeps an earlier timer from closing a later note.
 */
#include "title/PushNoteView.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"

using engine::UiFactory;
using engine::UiStyle;

namespace {

constexpr const char* kCanvasName = "PushNoteCanvas";
constexpr engine::Vec2 kCardPos{0, -150};
constexpr engine::Vec2 kCardSize{660, 130};
constexpr float kFontSize = 30;

}  // namespace

PushNoteView* PushNoteView::FindOrCreate() {
  if (engine::GameObject* existing = engine::GameObject::Find(kCanvasName)) {
    if (auto* view = existing->GetComponent<PushNoteView>()) return view;
  }
  engine::GameObject* canvas =
      UiFactory::CreateCanvas(engine::SceneManager::ActiveScene(), kCanvasName, kSortingOrder);
  // Survives scene loads, so a pending Hide and both counters outlive the scene that asked for the
  // note.
  engine::GameObject::DontDestroyOnLoad(canvas);
  auto* view = canvas->AddComponent<PushNoteView>();
  engine::Image* card = UiFactory::CreateImage(canvas, "PushNote", {{0.5f, 1.0f}, kCardPos, kCardSize},
                                               UiStyle::kPanel, UiStyle::kPanelRadius);
  card->shadowColor = UiStyle::kPanelShadow;
  // A note never takes a tap meant for the game below it.
  card->raycastTarget = false;
  engine::Text* text = UiFactory::CreateText(&card->gameObject(), "PushNoteText", "",
                                             {{0.5f, 0.5f}, {0, 0}, {kCardSize.x - 40, kCardSize.y - 20}}, kFontSize);
  text->color = UiStyle::kText;
  view->label = text;
  view->card = &card->gameObject();
  // Only the card is switched off; the canvas that carries this component stays active.
  card->gameObject().SetActive(false);
  return view;
}

void PushNoteView::Show(const std::string& text, float seconds) {
  PushNoteView* view = FindOrCreate();
  if (view->label) view->label->text = text;
  if (view->card) view->card->SetActive(true);
  // Two notes 1 s apart, 3 s each: shown_ is 2, the first hide makes hidesDue_ 1 and returns, the
  // second reaches 2 and removes the card.
  ++view->shown_;
  view->Invoke(&PushNoteView::Hide, seconds);
}

void PushNoteView::Hide() {
  // Only the hide of the latest note takes it away.
  if (++hidesDue_ < shown_) return;
  if (card) card->SetActive(false);
}
