#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
}

// --open PANEL: once the start scene is up, taps the button that opens the panel, at its centre
// through the ordinary pointer path, exactly once. Screenshots and end-to-end runs use it to reach
// a panel the way a player does.
class PanelOpener {
 public:
  // How long (game time) the button may take to appear before the opener gives up.
  static constexpr double kGiveUpSeconds = 10.0;
  static constexpr double kWholeGameSeconds = 3600.0;
  // Time for a popup card to grow open before a button on it is tapped.
  static constexpr double kCardOpenSeconds = 0.5;

  // One line per panel: its name on the command line, the scene that carries its button, the
  // button's object name, for a panel reached from another one the button tapped first, how long
  // to wait for the button (one that comes with the end of a game waits for the whole game), and
  // what else must hold before the tap opens the panel (optional).
  struct Entry {
    const char* panel;
    const char* scene;
    const char* button;
    const char* first = nullptr;
    double giveUpSeconds = kGiveUpSeconds;
    bool (*ready)() = nullptr;
  };
  static const std::vector<Entry>& Table();
  static const Entry* Find(const std::string& panel);
  // "leaderboard, ..." for help and error texts.
  static std::string Names();

  PanelOpener(engine::Engine& engine, const Entry& entry);

  // Call before every frame; queues the tap when the button is ready.
  void BeforeStep();
  bool pressed() const { return pressed_; }
  bool gaveUp() const { return gaveUp_; }

 private:
  bool ButtonReady(const char* name) const;
  void Tap(const char* name);

  engine::Engine& engine_;
  Entry entry_;
  bool firstPressed_ = false;
  double firstPressedAt_ = 0;
  bool pressed_ = false;
  bool gaveUp_ = false;
};
