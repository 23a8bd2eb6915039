#pragma once

// Where the share texts find the result of the game: the component on the scene object
// "AnimalGenerator" that keeps the count and the height.
class ShareResultSource {
 public:
  virtual ~ShareResultSource();
  virtual int ShareCount() const = 0;
  virtual float ShareHeightMetres() const = 0;
};
