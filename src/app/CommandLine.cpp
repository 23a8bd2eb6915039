/*
 * Turns the argument list into a CommandLineOptions through one table of flags. Parse looks each
 * argument up in the table, works out its value and lets the entry's apply function check and
 * store it. HelpText prints the same table, so a new entry is accepted and documented together.
 * Parsing stops at the first problem, and a non-empty error in the result is the sign of failure.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "app/PanelOpener.h"

namespace {

// One row of the table. apply returns false to reject its value; the switches return the result of
// assigning true, so they always succeed and ignore the text passed to them.
struct Flag {
  const char* name;
  const char* argument;  // nullptr for a switch
  const char* help;
  std::function<bool(CommandLineOptions&, const std::string&)> apply;
};

// A finite number: "nan" and "inf" would compare false against every bound and slip past them.
bool ParseDouble(const std::string& text, double& out) {
  // std::stod throws on text that is no number or is out of range, which becomes false here. It
  // also stops quietly at trailing characters: "10s" uses 2 of 3 characters, and the size
  // comparison rejects it.
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

template <class T>
bool ParseInteger(const std::string& text, T& out) {
  // from_chars reports overflow through ec and accepts no leading space or plus sign. Comparing
  // end with the end of the text refuses input such as "12x", and an unsigned T refuses "-1".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

const std::vector<Flag>& Flags() {
  using O = CommandLineOptions;
  // Built on the first call and kept for the whole run, so the Flag pointer held in Parse stays
  // valid.
  static const std::vector<Flag> flags = {
      {"--help", nullptr, "show this text and exit", [](O& o, const std::string&) { return o.help = true; }},
      {"--version", nullptr, "print the game's version and exit",
       [](O& o, const std::string&) { return o.version = true; }},
      {"--device", "NAME", "play as this device profile (see --list-devices)",
       [](O& o, const std::string& v) { o.device = v; return !v.empty(); }},
      {"--list-devices", nullptr, "list the device profiles and exit",
       [](O& o, const std::string&) { return o.listDevices = true; }},
      {"--headless", nullptr, "run without a window, on a virtual clock",
       [](O& o, const std::string&) { return o.headless = true; }},
      {"--realtime", nullptr, "with --headless, keep frames to the wall clock (runs that wait on a server)",
       [](O& o, const std::string&) { return o.realtime = true; }},
      {"--data-dir", "DIR", "folder of the stored settings (default: the XDG data folder)",
       [](O& o, const std::string& v) { o.dataDir = v; return !v.empty(); }},
      {"--config", "FILE", "build settings that override the installed and user files",
       [](O& o, const std::string& v) { o.configFile = v; return !v.empty(); }},
      {"--lang", "CODE", "system language to report (ja, en, ...)",
       [](O& o, const std::string& v) { o.language = v; return !v.empty(); }},
      {"--seed", "N", "seed of the random generator",
       [](O& o, const std::string& v) {
         // Parsed into a local first, so a bad number leaves the optional seed unset.
         unsigned long long n = 0;
         if (!ParseInteger(v, n)) return false;
         o.seed = n;
         return true;
       }},
      {"--quit-after", "SECONDS", "quit after this much game time",
       [](O& o, const std::string& v) {
         double s = 0;
         // Zero is accepted here; only negative times are refused.
         if (!ParseDouble(v, s) || s < 0) return false;
         o.quitAfterSeconds = s;
         return true;
       }},
      {"--print-settings", nullptr, "print the stored settings as JSON and exit",
       [](O& o, const std::string&) { return o.printSettings = true; }},
      {"--dump-state", "FILE", "at exit, write the active scene's objects and labels as JSON",
       [](O& o, const std::string& v) { o.dumpStateFile = v; return !v.empty(); }},
      {"--screenshot", "FILE", "at exit, write the last frame as PNG",
       [](O& o, const std::string& v) { o.screenshotFile = v; return !v.empty(); }},
      {"--scene", "NAME", "start in this scene",
       [](O& o, const std::string& v) { o.scene = v; return !v.empty(); }},
      {"--open", "PANEL", "once the start scene is up, press the button that opens PANEL",
       [](O& o, const std::string& v) { o.openPanel = v; return PanelOpener::Find(v) != nullptr; }},
      {"--render-scale", "F", "headless render size relative to the device screen",
       [](O& o, const std::string& v) {
         double s = 0;
         // The range is above 0 up to and including 4. Zero is refused because in the options it
         // stands for automatic scaling.
         if (!ParseDouble(v, s) || s <= 0 || s > 4) return false;
         o.renderScale = static_cast<float>(s);
         return true;
       }},
      {"--autoplay", "N", "let the bot play N games, print one JSON line per game, then exit",
       [](O& o, const std::string& v) { return ParseInteger(v, o.autoplayGames) && o.autoplayGames > 0; }},
      {"--record", "FILE", "record the seed and every input event",
       [](O& o, const std::string& v) { o.recordFile = v; return !v.empty(); }},
      {"--replay", "FILE", "play back a recorded session",
       [](O& o, const std::string& v) { o.replayFile = v; return !v.empty(); }},
      {"--software-renderer", nullptr, "draw the window with SDL's software renderer",
       [](O& o, const std::string&) { return o.softwareRenderer = true; }},
      {"--frame-stats", "FILE", "write each frame's input, step, build, draw and present times as CSV",
       [](O& o, const std::string& v) { o.frameStatsFile = v; return !v.empty(); }},
  };
  return flags;
}

}  // namespace

// Accepts both "--name value" and "--name=value". When a flag is repeated the later value replaces
// the earlier one, and options stored before an error remain in the result, so callers should
// check error first.
CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
  Result result;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    const auto eq = name.find('=');
    // Only the first equals sign splits, so "--config=a=b" yields the value "a=b". Arguments
    // without the leading dashes are left whole and fail the lookup.
    const bool inlineValue = name.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Flag* flag = nullptr;
    for (const auto& f : Flags()) {
      if (name == f.name) flag = &f;
    }
    if (!flag) {
      result.error = "unknown option: " + args[i];
      return result;
    }
    // "--device=" counts as having a value, an empty one, which the entry's apply then rejects
    // instead of the next argument being consumed.
    if (flag->argument && !inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = name + " needs " + flag->argument;
        return result;
      }
      // Takes the next argument whatever it looks like: "--device --headless" makes "--headless"
      // the device name. Advancing i keeps it from being read again as a flag.
      value = args[++i];
    }
    if (!flag->apply(result.options, value)) {
      result.error = "bad value for " + name + ": '" + value + "'";
      // The table of panels is the only set of valid names, so the message lists them.
      if (name == "--open") result.error += " (panels: " + PanelOpener::Names() + ")";
      return result;
    }
  }
  return result;
}

std::string CommandLine::HelpText() {
  std::ostringstream out;
  out << "Usage: critterstack [options]\n\nStack animals as high as you can.\n\nOptions:\n";
  for (const auto& f : Flags()) {
    std::string left = std::string("  ") + f.name + (f.argument ? std::string(" ") + f.argument : "");
    // Help texts start at column 26. "  --quit-after SECONDS" is 22 characters long and gets 4
    // spaces; an entry of 26 or more still gets one space, so the two texts never run together.
    if (left.size() < 26) left.resize(26, ' ');
    else left += ' ';
    out << left << f.help << '\n';
  }
  return out.str();
}
