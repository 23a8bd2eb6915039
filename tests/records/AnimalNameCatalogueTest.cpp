/*
 * Looks up animal names by resource name and language, and checks that unknown or unnamed
 * resources give empty text.
 */
#include <gtest/gtest.h>

#include "records/AnimalNameCatalogue.h"

namespace {

TEST(AnimalNameCatalogueTest, NamesByResourceAndLanguage) {
  struct Case {
    const char* resource;
    const char* japanese;
    const char* english;
  };
  // Several resources may share a name, as animal19 and animal85 do. Matching is exact: a capital
  // letter or a trailing space finds nothing.
  const Case cases[] = {
      {"animal19", "キリン", "Giraffe"},
      {"animal85", "キリン", "Giraffe"},
      {"animal46", "ウシ", "Cow"},
      {"animal50", "ウシ", "Cow"},
      {"animal22", "ライオン（オス）", "Lion（male）"},
      {"animal23", "ライオン（メス）", "Lion（female）"},
      {"animal83", "キタキツネ", "Fox"},
      {"animal45", "エゾヒグマ", "Brown bear"},
      {"animal17", "オリックス", "Oryx Gazella"},
      {"animal87", "ユキヒョウ", "Snow leopard"},
      // Listed without a name, unlisted, or not an exact match.
      {"animal32", "", ""},
      {"animal37", "", ""},
      {"animal60", "", ""},
      {"animal88", "", ""},
      {"Animal12", "", ""},
      {"animal12 ", "", ""},
      {"", "", ""},
  };
  // The second argument picks Japanese when true and English when false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    EXPECT_EQ(AnimalNameCatalogue::DisplayName(c.resource, true), c.japanese);
    EXPECT_EQ(AnimalNameCatalogue::DisplayName(c.resource, false), c.english);
  }
}

TEST(AnimalNameCatalogueTest, NoEntriesBetween57And74) {
  for (int n = 57; n <= 74; ++n) {
    // Find tells a missing entry by a null pointer, where DisplayName gives empty text.
    EXPECT_EQ(AnimalNameCatalogue::Find("animal" + std::to_string(n)), nullptr) << n;
  }
}

}  // namespace
