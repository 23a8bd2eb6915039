#pragma once

#include <string>

// A height in metres as the game writes it: the shortest form that reads back to the same
// single-precision value ("3.45", "12", "0.5").
class MetreText {
 public:
  static std::string Number(float metres);
};
