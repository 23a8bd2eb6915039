/*
 * Turns the "houseAds" JSON section into checked settings. Parse starts from the defaults and
 * replaces only what the section names, and ParseCreative builds each inventory entry, loading its
 * picture into memory. The text in where grows on the way down, so an error tells which entry is
 * at fault. Since pictures are read here, a later change to a picture file shows only after
 * parsing again.
 */
#include "server/ads/HouseAdSettingsParser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "server/ServerConfig.h"

namespace critter_server {
namespace {

// The id becomes part of the picture path sent to the game, and these characters need no escaping
// there.
bool IsValidId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::string RequiredString(const nlohmann::json& entry, const char* key, const std::string& where) {
  const auto it = entry.find(key);
  // The type is tested before get_ref, which throws a JSON exception rather than ConfigError on
  // any other type.
  if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    throw ConfigError(where + ": \"" + key + "\" must be a non-empty string");
  }
  return it->get<std::string>();
}

// Goes by the file name alone, ignoring case: "Tower.SVG" gives "image/svg+xml". The contents are
// not examined.
std::string PictureTypeOf(const std::filesystem::path& file, const std::string& where) {
  std::string ext = file.extension().string();
  // The unsigned char parameter matters, since std::tolower is undefined for negative values other
  // than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  throw ConfigError(where + ": \"picture\" must be an .svg or .png file");
}

std::string ReadPicture(const std::filesystem::path& file, const std::string& where) {
  // Binary mode keeps PNG bytes unchanged on platforms that translate line endings.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(where + ": picture " + file.string() + " cannot be read");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

HouseAdCreative ParseCreative(const nlohmann::json& entry, const std::string& where, const std::string& baseFolder) {
  if (!entry.is_object()) throw ConfigError(where + ": must be an object");
  HouseAdCreative creative;
  creative.id = RequiredString(entry, "id", where);
  if (!IsValidId(creative.id)) throw ConfigError(where + ": \"id\" may hold only a-z, 0-9 and '-'");
  creative.title = RequiredString(entry, "title", where);
  creative.text = entry.value("text", "");
  creative.target = RequiredString(entry, "target", where);
  std::filesystem::path picture = RequiredString(entry, "picture", where);
  // An absolute path is used as given; a relative one starts at baseFolder, not at the process's
  // working directory.
  if (picture.is_relative()) picture = std::filesystem::path(baseFolder) / picture;
  // Settled before reading, so an unsupported extension fails without the file being opened.
  creative.pictureType = PictureTypeOf(picture, where);
  creative.picture = ReadPicture(picture, where);
  const auto formats = entry.find("formats");
  if (formats == entry.end() || !formats->is_array() || formats->empty()) {
    throw ConfigError(where + ": \"formats\" must be a non-empty list");
  }
  const auto& known = HouseAdSettings::Formats();
  for (const auto& format : *formats) {
    // The string test must come first, because get<std::string> throws a JSON exception on other
    // types.
    if (!format.is_string() || std::find(known.begin(), known.end(), format.get<std::string>()) == known.end()) {
      throw ConfigError(where + ": unknown format in \"formats\"");
    }
    creative.formats.push_back(format.get<std::string>());
  }
  if (const auto seconds = entry.find("seconds"); seconds != entry.end()) {
    // A value written as 30.0 is refused too, because the JSON library stores it as a float.
    // Without the key the default of 15 stays.
    if (!seconds->is_number_integer() || seconds->get<int>() < 1 || seconds->get<int>() > 120) {
      throw ConfigError(where + ": \"seconds\" must be an integer from 1 to 120");
    }
    creative.seconds = seconds->get<int>();
  }
  return creative;
}

}  // namespace

HouseAdSettings HouseAdSettingsParser::Parse(const nlohmann::json& section, const std::string& sourceName,
                                             const std::string& baseFolder) {
  // With the source name "server.json", a bad second entry is reported as: server.json: "houseAds"
  // entry 2: and then the reason.
  const std::string where = sourceName + ": \"houseAds\"";
  if (!section.is_object()) throw ConfigError(where + " must be an object");
  HouseAdSettings settings;
  if (const auto fill = section.find("fillRate"); fill != section.end()) {
    // Any JSON number will do, so a plain 0 or 1 is accepted as well as 0.5.
    if (!fill->is_number() || fill->get<double>() < 0 || fill->get<double>() > 1) {
      throw ConfigError(where + ": \"fillRate\" must be a number from 0 to 1");
    }
    settings.fillRate = fill->get<double>();
  }
  if (const auto delay = section.find("delayMs"); delay != section.end()) {
    // Compared as long long, because a value such as 4294967297 could turn into 1 as an int and
    // pass the range check.
    if (!delay->is_number_integer() || delay->get<long long>() < 0 || delay->get<long long>() > 30000) {
      throw ConfigError(where + ": \"delayMs\" must be an integer from 0 to 30000");
    }
    settings.delayMs = delay->get<int>();
  }
  if (const auto inventory = section.find("inventory"); inventory != section.end()) {
    if (!inventory->is_array()) throw ConfigError(where + ": \"inventory\" must be a list");
    // A given list replaces the built-in creatives instead of adding to them. An empty list is
    // allowed; requests for known formats are then answered with 204.
    settings.inventory.clear();
    std::set<std::string> ids;
    for (size_t i = 0; i < inventory->size(); ++i) {
      HouseAdCreative creative =
          ParseCreative((*inventory)[i], where + " entry " + std::to_string(i + 1), baseFolder);
      // With two equal ids, HouseAdService::Picture would only ever find the first one's picture.
      if (!ids.insert(creative.id).second) throw ConfigError(where + ": id \"" + creative.id + "\" appears twice");
      settings.inventory.push_back(std::move(creative));
    }
  }
  return settings;
}

}  // namespace critter_server
