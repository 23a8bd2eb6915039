/*
 * Writes the active scene as JSON so that it can be inspected outside the game. Capture walks the
 * scene's objects once for the general and label lists, then OpenPanels walks them again for
 * dialogs that are showing. WriteFile saves that result as indented text.
 */
#include "app/StateDump.h"

#include <fstream>

#include "core/KbPopUp.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextBase.h"

namespace {

nlohmann::json DescribeObject(engine::GameObject& object) {
  const engine::Vec3 p = object.transform().position();
  nlohmann::json entry = {
      {"name", object.name},
      {"tag", object.tag},
      {"active", object.activeInHierarchy()},
      {"position", {p.x, p.y, p.z}},
  };
  // The key exists only for objects with a text component, so readers must allow for its absence.
  if (auto* text = object.GetComponent<engine::TextBase>()) entry["text"] = text->text;
  return entry;
}

std::vector<std::string> TextsUnder(engine::GameObject& root) {
  std::vector<std::string> texts;
  for (auto* label : root.GetComponentsInChildren<engine::TextBase>()) {
    if (!label->text.empty()) texts.push_back(label->text);
  }
  return texts;
}

// An open dialog: every text shown on it, and the rows of its lists, each row as its texts.
nlohmann::json DescribePanel(engine::GameObject& panel, engine::GameObject& contents) {
  // Starting from an explicit array makes a dialog without lists give [] rather than null.
  nlohmann::json rows = nlohmann::json::array();
  for (auto* list : contents.GetComponentsInChildren<engine::ScrollView>()) {
    if (!list->content) continue;
    // Each direct child of the list's content is one row, and its labels become a nested array.
    // Inactive children are left out, though an active row without text still adds an empty array.
    for (engine::Transform* row : list->content->gameObject().transform().children()) {
      if (row->gameObject().activeInHierarchy()) rows.push_back(TextsUnder(row->gameObject()));
    }
  }
  return {{"name", panel.name}, {"texts", TextsUnder(contents)}, {"rows", rows}};
}

nlohmann::json OpenPanels(engine::Scene& scene) {
  nlohmann::json panels = nlohmann::json::array();
  for (engine::GameObject* object : scene.Objects()) {
    auto* popUp = object->GetComponent<KbPopUp>();
    // Objects without a popup, or whose popup has no contents, end up with null here and are
    // skipped below.
    engine::GameObject* contents = popUp ? popUp->contents.get() : nullptr;
    // A closed dialog keeps its contents at scale 0 with the backdrop off.
    const bool open = popUp && popUp->backgroundPanel && popUp->backgroundPanel->activeInHierarchy();
    if (!contents || !open || !contents->activeInHierarchy()) continue;
    panels.push_back(DescribePanel(*object, *contents));
  }
  return panels;
}

}  // namespace

nlohmann::json StateDump::Capture() {
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  nlohmann::json objects = nlohmann::json::array();
  nlohmann::json labels = nlohmann::json::array();
  for (engine::GameObject* object : scene.Objects()) {
    objects.push_back(DescribeObject(*object));
    if (auto* text = object->GetComponent<engine::TextBase>()) {
      // Labels repeat the text already held in objects, giving a short list to search. Empty texts
      // stay in, unlike in TextsUnder, and names may occur more than once.
      labels.push_back({{"name", object->name}, {"text", text->text}});
    }
  }
  return {{"scene", scene.name()}, {"objects", objects}, {"labels", labels}, {"panels", OpenPanels(scene)}};
}

// Any existing file is emptied before the capture. error may be null and is filled only when
// opening fails; a write failure noticed afterwards gives just false.
bool StateDump::WriteFile(const std::string& path, std::string* error) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  out << Capture().dump(2) << '\n';
  return static_cast<bool>(out);
}
