/*
 * Looks up the display names of animal resources in a hash table keyed by resource name. The
 * source rows group the numbers that share a name; the table is built from them at the first
 * look-up and stays unchanged afterwards. Find gives the entry itself, and DisplayName copies one
 * language of it into a string.
 */
#include "records/AnimalNameCatalogue.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Row {
  std::vector<int> numbers;
  AnimalNameCatalogue::Entry names;
};

using NameTable = std::unordered_map<std::string, AnimalNameCatalogue::Entry>;

// The lambda fills the table at the first call, once even when two threads arrive together. The
// entries are views of string literals, so copying them into the map copies no text and leaves
// nothing dangling.
const NameTable& Table() {
  static const NameTable table = [] {
    const Row rows[] = {
        {{0, 40}, {"アジアゾウ", "Asian elephant"}},
        {{1}, {"トラ", "Tiger"}},
        {{2, 19, 75, 85}, {"キリン", "Giraffe"}},
        {{3}, {"シマウマ", "Zebra"}},
        {{4}, {"オカピ", "Okapi"}},
        {{5, 81}, {"ホッキョクグマ", "Polar bear"}},
        {{6, 38}, {"ラクダ", "Camel"}},
        {{7, 44, 82}, {"パンダ", "Panda"}},
        {{8}, {"サイ", "Rhinoceros"}},
        {{9}, {"ウミガメ", "Sea turtle"}},
        {{10, 29}, {"カバ", "Hippopotamus"}},
        {{11}, {"ヤギ", "Goat"}},
        {{12}, {"トナカイ", "Reindeer"}},
        {{13}, {"ロバ", "Donkey"}},
        {{14}, {"ヒヨコ", "Chick"}},
        {{15}, {"メガネグマ", "Spectacled bear"}},
        {{16, 41}, {"ゴリラ", "Gorilla"}},
        {{17}, {"オリックス", "Oryx Gazella"}},
        {{18}, {"チーター", "Cheetah"}},
        {{20, 46, 47, 48, 49, 50}, {"ウシ", "Cow"}},
        {{21, 39}, {"ダチョウ", "Ostrich"}},
        {{22, 52}, {"ライオン（オス）", "Lion（male）"}},
        {{23}, {"ライオン（メス）", "Lion（female）"}},
        {{24, 84}, {"アルパカ", "Alpaca"}},
        {{25}, {"アフリカゾウ", "African elephant"}},
        {{26}, {"カピバラ", "Capybara"}},
        {{27}, {"ペンギン", "Penguin"}},
        {{28}, {"ホワイトタイガー", "White tiger"}},
        {{30}, {"ハリネズミ", "Hedgehog"}},
        {{31}, {"ミーアキャット", "Meerkat"}},
        {{32, 37}, {"", ""}},
        {{33}, {"マレーバク", "Malayan tapir"}},
        {{34}, {"テナガザル", "Gibbon"}},
        {{35, 56}, {"ウマ", "Horse"}},
        {{36}, {"カンガルー", "Kangaroo"}},
        {{42}, {"レッサーパンダ", "Red Panda"}},
        {{43}, {"イルカ", "Dolphin"}},
        {{45}, {"エゾヒグマ", "Brown bear"}},
        {{51}, {"スイギュウ", "Water buffalo"}},
        {{53}, {"シカ", "Deer"}},
        {{54}, {"ツル", "Crane"}},
        {{55}, {"オオカミ", "Wolf"}},
        {{76}, {"インドサイ", "Indian rhino"}},
        {{77}, {"クジャク", "Peacock"}},
        {{78}, {"ハシビロコウ", "Shoebill"}},
        {{79}, {"チンパンジー", "Chimpanzee"}},
        {{80}, {"コアラ", "Koala"}},
        {{83}, {"キタキツネ", "Fox"}},
        {{86}, {"シャモア", "Chamois"}},
        {{87}, {"ユキヒョウ", "Snow leopard"}},
    };
    NameTable map;
    for (const Row& row : rows) {
      // Row {2, 19, 75, 85} becomes the keys animal2, animal19, animal75 and animal85, all with
      // Giraffe. emplace keeps the first entry, so a number listed twice would take the earlier
      // row's name.
      for (int n : row.numbers) map.emplace("animal" + std::to_string(n), row.names);
    }
    return map;
  }();
  return table;
}

}  // namespace

const AnimalNameCatalogue::Entry* AnimalNameCatalogue::Find(std::string_view resourceName) {
  const auto& table = Table();
  // The map has std::string keys, hence the copy. The returned pointer stays valid because nothing
  // changes the table once it is built.
  auto it = table.find(std::string(resourceName));
  return it == table.end() ? nullptr : &it->second;
}

std::string AnimalNameCatalogue::DisplayName(std::string_view resourceName, bool japanese) {
  const Entry* entry = Find(resourceName);
  if (!entry) return {};
  return std::string(japanese ? entry->japanese : entry->english);
}
