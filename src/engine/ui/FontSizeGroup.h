#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class TextBase;

// Labels that show at one size, such as the captions of a row of buttons: the largest size at
// which every active member still fits its own rect, so no caption of the row looks bigger than
// its neighbours and none runs past its button.
class FontSizeGroup {
 public:
  // A new group of these labels (each label's `sizeGroup` is set).
  static std::shared_ptr<FontSizeGroup> Of(std::initializer_list<TextBase*> labels);

  void Join(TextBase* label);
  // The smallest size an active member would show at on its own; 0 when none is active.
  float SharedSize() const;

 private:
  std::vector<Ref<TextBase>> members_;
};

}  // namespace engine
