#pragma once

#include <string>
#include <string_view>

// Display names of the animal resources ("animal12" -> Reindeer / トナカイ). Several drawings of
// one species share a name; an unlisted resource has no name.
class AnimalNameCatalogue {
 public:
  struct Entry {
    std::string_view japanese;
    std::string_view english;
  };

  // Exact, case-sensitive look-up; nullptr when the resource is not listed.
  static const Entry* Find(std::string_view resourceName);
  // The name to show, or the empty text for a resource without one.
  static std::string DisplayName(std::string_view resourceName, bool japanese);
};
